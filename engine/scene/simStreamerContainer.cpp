/*
 * Takes the texture's name once at construction; destruction frees neither texture nor objects.
 */
#include "engine/scene/simStreamerContainer.h"

#include "engine/scene/simTexture.h"

simStreamerContainer::simStreamerContainer(simTexture* t)
    : texture(t), name(t ? t->getName() : std::string("NULL_TEXTURE")) {}

simStreamerContainer::~simStreamerContainer() = default;

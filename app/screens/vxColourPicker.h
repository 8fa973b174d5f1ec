#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/simColour.h"
#include "engine/core/simInputObject.h"
#include "engine/core/simSafeDeleteObject.h"
#include "engine/core/simScriptFunction.h"
#include "engine/core/simUpdateObject.h"
#include "engine/render/simGuiQuad.h"

class simGuiElement;
struct simGuiQuad;
class simTexture;

// "Colour Selector": a modal dialog with a hue strip, a saturation and brightness field, an
// opacity slider, a preview and 40 saved colours. Finished gives the colour to the targets the
// caller set and keeps the swatches in the options; Cancel (or the title bar's exit) drops
// them. Its controls find the picker through their data pointer 0. Created with new; deletes
// itself when it closes.
class vxColourPicker : public simUpdateObject, public simInputObject, public simSafeDeleteObject {
public:
    explicit vxColourPicker(const simColour& initial);
    ~vxColourPicker() override;

    void update() override {}
    std::string getTypeName() const override { return "vxColourPicker"; }
    void handleInputEvent(const simInputEvent& event) override;

    static simColour hueToColour(float h);
    static simColour shadeColour(float s, float d, const simColour& hue);
    void matchColour();

    void finish();
    void cancel();
    void render();
    // The small number a script callback receives for this picker.
    int getId() const { return id; }

    // Result targets (all empty after construction).
    simColour* targetColour = nullptr;
    simGuiElement* targetElement = nullptr;
    std::string targetFunction;

    simColour colour, hueColour;
    float hue = 0, saturation = 1, darkness = 0;
    bool stripDrag = false, fieldDrag = false;
    simColour swatches[40];

    // vxColourPicker_render, _onCancel, _onFinished, _onOpacityChanged.
    static std::vector<simScriptFunction> scriptFunctions();

private:
    void drawPreview();
    void drawHueStrip();
    void drawShadeField();
    void drawSwatches();
    simGuiElement* part(const char* name) const;
    void close();

    // A picture painted into a texture of the picker's own, kept until its size or key (the
    // hue for the field) changes.
    struct picture {
        simTexture* texture = nullptr;
        int width = 0, height = 0;
        uint32_t key = 0;
        bool fits(int w, int h, uint32_t k) const;
        void paint(const std::string& name, int w, int h, uint32_t k, const std::function<uint32_t(int, int)>& colourAt);
    };
    std::string pictureName(const char* part) const;

    simTexture* squares = nullptr;
    picture fieldPicture, stripPicture;
    bool closed = false;
    int id = 0;
};

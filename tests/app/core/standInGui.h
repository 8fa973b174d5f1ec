#pragma once
#include <deque>
#include <string>

#include "engine/core/simEngineServices.h"

// A GUI that records the elements the application builds, for tests: each element's kind,
// name, rectangle, texts, visibility and collection. Destroying a collection is seen when the
// first-run language choice's handler has run (the stand-in "clicks" the first flag button
// the second time the waiting loop looks for the dialog).
class standInGui : public simGuiService {
public:
    struct element {
        std::string kind, name, text, texture, font, alignment, function, collection, data0;
        float x = 0, y = 0, width = 0, height = 0;
        float uv[8] = {};
        double number0 = 0;
        bool visible = true, fadedIn = false, fadedOut = false, modal = false, removed = false;
        element* parent = nullptr;
    };

    standInGui();
    ~standInGui() override;

    bool setElementValue(const std::string& name, float value) override;
    void fadeOutElements(const std::vector<simGuiElement*>& elements, float ms) override;
    void render() override;
    void drawElement(simGuiElement* e) override;
    void* createDialogBox(const std::string& name, float x, float y, float w, float h, const std::string& title,
                          const std::string& alignment, const std::string& icon) override;
    void* createImage(const std::string& name, float x, float y, float w, float h, const std::string& texture) override;
    void* createLabel(const std::string& name, float x, float y, float w, float h, const std::string& text,
                      const std::string& font, const std::string& alignment) override;
    void* createButton(const std::string& name, float x, float y, float w, float h, const std::string& text,
                       const std::string& function) override;
    void* createProgressBar(const std::string& name, float x, float y, float w, float h) override;
    void setCurrentDialogForm(void* dialog) override { form = static_cast<element*>(dialog); }
    void setModal(void* dialog) override;
    void setVisible(void* e, bool v) override;
    bool isVisible(void* e) override;
    void fadeIn(void* e, float ms) override;
    void setText(void* e, const std::string& text) override;
    void setTextureCorners(void* e, const float (&uv)[8]) override;
    void setButtonImage(void* e, const std::string& texture) override;
    void setDataString(void* e, int slot, const std::string& text) override;
    void setDataNumber(void* e, int slot, double value) override;
    std::string getDataString(void* e, int slot) override;
    void* findElement(const std::string& name) override;
    bool hasModalDialog() override;

    // Draws an element as the toolkit would place it (images and buttons with their textures,
    // dialog boxes with a title as a plain panel); labels are not drawn. Installed as the
    // graphics system's GUI hooks, so that the loading screen and the redraw show them.
    void draw(element* e);
    void drawAll();
    // Where the "user" sees the language screen: a screenshot is saved there before the click.
    std::string languageScreenshot;

    element* find(const std::string& name);
    void removeCollection(const std::string& collection);

    std::deque<element> elements;
    element* form = nullptr;
    // Which flag the "user" picks on the language screen (-1: none, the screen stays up).
    int pickLanguage = 0;
    int languageLookups = 0;

private:
    void origin(const element* e, float& x, float& y) const;
    element* add(const std::string& kind, const std::string& name, float x, float y, float w, float h);
};

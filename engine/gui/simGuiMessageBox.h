#pragma once
#include <string>

class simGuiDialogBox;
class simTexture;

// Message, warning and error boxes: modal dialogs with a title, an optional picture, one line
// of text and up to three buttons, built from ordinary elements in a named collection so that
// destroying the collection closes the box. The parts have fixed names ("messageBox_dialog",
// "messageBox_buttonA".."C", "messageBox_image", "messageBox_label").
class simGuiMessageBox {
public:
    static simGuiDialogBox* showMessageBox(simTexture* icon, const std::string& title, const std::string& text,
                                           simTexture* picture, const std::string& textA, const std::string& functionA,
                                           const std::string& textB, const std::string& functionB,
                                           const std::string& textC, const std::string& functionC,
                                           const std::string& collection);
    // A box titled "Warning" with one "Ok" button that closes it.
    static simGuiDialogBox* showWarningBox(const std::string& text, const std::string& collection);
    // A box titled "Error" with one "Ok" button that closes it and, with closeProgram, ends the
    // program.
    static simGuiDialogBox* showErrorBox(const std::string& text, bool closeProgram, const std::string& collection);
    // The simple box of the script function createGuiMessageBox.
    static void createScriptMessageBox(const std::string& name, int x, int y, int width, int height,
                                       const std::string& title, const std::string& text,
                                       const std::string& buttonText, const std::string& buttonFunction);

    // The script source that closes the box of a collection (and ends the program when asked).
    static std::string closeSource(const std::string& collection, bool closeProgram);
};

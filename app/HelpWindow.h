#pragma once
// The help window: a browser of the program's help file, an HTML page ("morrowen.hlp")
// found in the current working directory, opened at its table of contents.

#include <QString>
#include <QTextBrowser>

class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Shows fileName (relative names are taken from the current working directory) at its
    // anchor "contents" and brings the window to the front. A file that cannot be read
    // gives the message "The help file 'NAME' could not be opened (REASON)." through
    // ShowMessage, with the window left as it was, and false.
    bool OpenHelpFile(const QString& fileName);

protected:
    // Escape closes the window.
    void keyPressEvent(QKeyEvent* event) override;
};

// The anchor of the help page's table of contents.
inline constexpr const char* HelpContentsAnchor = "contents";

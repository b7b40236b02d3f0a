#pragma once
// TAbout: the small "About" window. Created hidden at start-up, shown by the main window's
// "About" command without waiting for it (not modal), hidden again by "Close".

#include <QDialog>

class QLabel;
class QPushButton;

class TAbout : public QDialog {
    Q_OBJECT
public:
    // A window of its own, over parent (the main window) and centred on it when shown.
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    // Hides the window; it is not destroyed.
    void CloseClick();

    QLabel* Label1 = nullptr; // notice line
    QLabel* Image1 = nullptr; // picture, 105 x 57
    QLabel* Label2 = nullptr; // author
    QLabel* Label3 = nullptr; // makers, first line
    QLabel* Label4 = nullptr; // makers, second line
    QLabel* Label5 = nullptr; // web address
    QLabel* Label6 = nullptr; // which folders served the terrain tiles
    void SetTerrainText(const QString& text);
    QPushButton* Close = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The About window's picture: two masts with dishes and the link between them over a hill,
// width x height pixels.
QPixmap AboutPicture(int width, int height);

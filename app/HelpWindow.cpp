#include "HelpWindow.h"

#include "Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Morrowen Calculator Help"));
    setOpenExternalLinks(false);
    setOpenLinks(true);
    resize(640, 560);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

bool HelpWindow::OpenHelpFile(const QString& fileName) {
    const QString path = QDir::current().absoluteFilePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(parentWidget(),
                    QStringLiteral("The help file '%1' could not be opened (%2).")
                        .arg(fileName,
                             QFileInfo::exists(path)
                                 ? file.errorString()
                                 : QStringLiteral("no such file in %1").arg(QDir::currentPath())));
        return false;
    }
    file.close();
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(QString::fromLatin1(HelpContentsAnchor));
    clearHistory();
    setSource(url, QTextDocument::HtmlResource);
    show();
    raise();
    activateWindow();
    return true;
}

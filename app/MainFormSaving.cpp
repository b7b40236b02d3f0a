// Saving the two tables of the page "Tabulated Data": a double click on either asks for the
// file and writes its lines.

#include "MainForm.h"

#include "Dialogs.h"
#include "calc/SavedTable.h"

#include <QEvent>
#include <QFile>
#include <QListWidget>

#include <filesystem>
#include <string>
#include <vector>

using namespace morrowen;

void TMainForm::SaveTable(SaveDialogState& dialog, const QListWidget* list) {
    const QString proposed = dialog.fileName.isEmpty() ? dialog.proposed : dialog.fileName;
    const std::optional<QString> name =
        AskSaveFileName(this, proposed, dialog.defaultSuffix, dialog.filter);
    if (!name || name->isEmpty()) {
        return; // cancelled: nothing written, the last name kept
    }
    dialog.fileName = *name;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) {
        lines.push_back(list->item(i)->text().toStdString());
    }
    const std::string problem =
        WriteSavedTable(std::filesystem::path(QFile::encodeName(*name).toStdString()), lines);
    if (!problem.empty()) {
        ShowMessage(this, QString::fromStdString(problem));
    }
}

void TMainForm::ProfileDblClick() {
    SaveTable(SaveDialog1, Profile);
}

void TMainForm::PredictionListDblClick() {
    SaveTable(SaveDialog2, PredictionList);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Profile->viewport()) {
            ProfileDblClick();
        } else if (watched == PredictionList->viewport()) {
            PredictionListDblClick();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

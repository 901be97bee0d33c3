/*
 * Runs error boxes and file dialogs through the modal interface; a dialog that is not accepted
 * comes back as an empty list, so callers need no separate cancel flag.
 */
#include "lumidrex/cubeforge/Modals.h"

#include <QFileDialog>

#include "lumidrex/ui/AlertBox.h"

namespace lumidrex::cubeforge {

void ExecModals::run(AlertBox& box) { box.exec(); }

QStringList ExecModals::run(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

void show_error(Modals& modals, const std::string& message) {
  AlertBox box;
  box.setText(QString::fromLatin1(kErrorText));
  box.setInformativeText(QString::fromStdString(message));
  modals.run(box);
}

}  // namespace lumidrex::cubeforge

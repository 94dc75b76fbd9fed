/*
 * Builds a non-modal warning box from the refusal text and shows it over the parent, returning a
 * pointer to it.
 */
#include "app/window/access_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace vantrel::qt {

QMessageBox* ShowAccessRefused(QWidget* parent, const std::string& devnode, int error) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                        QString::fromStdString(AccessRefusedText(devnode, error, FindRule())),
                        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("AccessRefusedNotice"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the commands can be copied
    // Closing the box deletes it, so a pointer kept by the caller dangles from then on.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}

}  // namespace vantrel::qt

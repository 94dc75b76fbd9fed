#include "app/window/access_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <cstring>

namespace vantrel::qt {

std::string AccessRefusedText(const std::string& devnode, int error) {
    return "Прибор подключён, но открыть его нельзя: " + devnode + " (" + std::strerror(error) +
           ").\n\n"
           "Чтобы дать доступ к приборам, установите правило udev:\n\n"
           "sudo cp packaging/70-vantrel.rules /etc/udev/rules.d/\n"
           "sudo udevadm control --reload\n"
           "sudo udevadm trigger --subsystem-match=hidraw\n\n"
           "и подключите прибор заново.";
}

QMessageBox* ShowAccessRefused(QWidget* parent, const std::string& devnode, int error) {
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                QString::fromStdString(AccessRefusedText(devnode, error)),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("AccessRefusedNotice"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the commands can be copied
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}

}  // namespace vantrel::qt

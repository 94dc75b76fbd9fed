/*
 * Looks for the udev rule on this machine and composes the notice for a refused device node. The
 * argument-free FindRule() gathers the candidate paths and passes them to the overload that tests
 * them; AccessRefusedText() then picks one advice text from the result. Nothing is kept between
 * calls, so each search sees the disk as it is then.
 */
#include "app/hid/access_advice.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstring>
#include <filesystem>

namespace vantrel::hid {

namespace {

constexpr const char* kRuleName = "70-vantrel.rules";

// The notice's texts; %1, %2 are filled in.
const char* const kRefused =
    QT_TRANSLATE_NOOP("AccessNotice", "Прибор подключён, но открыть его нельзя: %1 (%2).");
// QT_TRANSLATE_NOOP only marks the text for extraction. The lookup happens in AccessRefusedText(),
// whose context must stay "AccessNotice" to match.
const char* const kInPlace = QT_TRANSLATE_NOOP(
    "AccessNotice",
    "Правило udev установлено: %1.\n\n"
    "Вероятные причины:\n"
    "- вы работаете не за этим компьютером (например, по SSH): право открывать приборы "
    "правило даёт только пользователю, сидящему за компьютером;\n"
    "- прибор был подключён до установки правила: подключите его заново или выполните\n"
    "sudo udevadm trigger --subsystem-match=hidraw");
const char* const kCopyRule =
    QT_TRANSLATE_NOOP("AccessNotice",
                      "Чтобы дать доступ к приборам, установите правило udev:\n\n"
                      "sudo cp %1 /etc/udev/rules.d/\n"
                      "sudo udevadm control --reload\n"
                      "sudo udevadm trigger --subsystem-match=hidraw\n\n"
                      "и подключите прибор заново.");
const char* const kNoRule = QT_TRANSLATE_NOOP(
    "AccessNotice",
    "Правило udev %1 не найдено: установите пакет vantrel заново, он кладёт правило в "
    "/usr/lib/udev/rules.d/.");

// Earlier paths win. The error_code overload returns false instead of throwing, and an empty path
// is simply not found, which is how an absent checkout rule stays empty.
std::string FirstExisting(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return {};
}

QString ToQString(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

RulePlaces FindRule(const std::vector<std::string>& udevReads,
                    const std::vector<std::string>& installedElsewhere,
                    const std::string& checkoutRule) {
    return {FirstExisting(udevReads), FirstExisting(installedElsewhere),
            FirstExisting({checkoutRule})};
}

RulePlaces FindRule() {
    const std::string name = kRuleName;
    std::vector<std::string> udevReads;
    // Listed by udev's precedence: with the same file name in /etc and /usr/lib, the notice names
    // the one in /etc, which udev uses.
    for (const char* dir : {"/etc/udev/rules.d/", "/run/udev/rules.d/", "/usr/lib/udev/rules.d/",
                            "/lib/udev/rules.d/"}) {
        udevReads.push_back(dir + name);
    }
    // Where `cmake --install` put it: udev reads no rule under /usr/local or a home.
    const std::vector<std::string> installed{std::string(VANTREL_INSTALL_PREFIX) +
                                             "/lib/udev/rules.d/" + name};
    // The checkout's rule counts only for a program of its build tree.
    const QString binaryDir = QDir(QStringLiteral(VANTREL_BINARY_DIR)).canonicalPath();
    const QString programDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // An absent build folder gives an empty canonical path; without the first check the prefix
    // would be just "/" and match every program. The added slash keeps /src/build-old from passing
    // as part of /src/build.
    const bool fromBuildTree =
        !binaryDir.isEmpty() && QCoreApplication::instance() != nullptr &&
        (programDir == binaryDir || programDir.startsWith(binaryDir + QLatin1Char('/')));
    return FindRule(
        udevReads, installed,
        fromBuildTree ? std::string(VANTREL_SOURCE_DIR) + "/packaging/" + name : std::string());
}

std::string AccessRefusedText(const std::string& devnode, int error, const RulePlaces& rule) {
    // Both values go in through one arg() call, so a percent sign in the node's path is not taken
    // for a placeholder.
    QString text = QCoreApplication::translate("AccessNotice", kRefused)
                       .arg(ToQString(devnode), QString::fromLocal8Bit(std::strerror(error)));
    text += QStringLiteral("\n\n");
    // A rule already in place comes first, since copying another would not help.
    if (!rule.inPlace.empty()) {
        text += QCoreApplication::translate("AccessNotice", kInPlace).arg(ToQString(rule.inPlace));
    } else if (!rule.checkout.empty() || !rule.installed.empty()) {
        text += QCoreApplication::translate("AccessNotice", kCopyRule)
                    .arg(ToQString(rule.checkout.empty() ? rule.installed : rule.checkout));
    } else {
        text += QCoreApplication::translate("AccessNotice", kNoRule)
                    .arg(QString::fromLatin1(kRuleName));
    }
    return text.toStdString();
}

}  // namespace vantrel::hid

// The window in each of its languages, on the simulated bench with every instrument plugged in,
// both recordings running and a permission notice open: in English no text that reaches the
// window (captions, hints, items, menus, the notice) is left in Russian; in Russian every text is
// its source; in both every text shows whole and no control overlaps another. The record files do
// not depend on the language, and a missing or damaged translation leaves the Russian texts.
//
// ctest runs it once per language: VANTREL_TEST_LANGUAGE is "ru" or "en".
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <regex>

#include "app/window/interface_language.h"
#include "app/window/ostrel.h"
#include "app/window/vantrel_application.h"
#include "controls/fake_controls.h"
#include "link/bounded_device_controller.h"
#include "program/program.h"
#include "sim/sim_bench.h"
#include "sim/sim_clock.h"
#include "texts/ui_text.h"

using vantrel::qt::InterfaceLanguage;

namespace {

const QStringList kBuildTree{QStringLiteral(VANTREL_BUILD_TRANSLATIONS)};

bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

InterfaceLanguage TestedLanguage() {
    return qEnvironmentVariable("VANTREL_TEST_LANGUAGE") == QLatin1String("en")
               ? InterfaceLanguage::English
               : InterfaceLanguage::Russian;
}

// Every text a widget shows or offers: its caption or text, its hint, its items, its actions.
QStringList TextsOf(QWidget* w) {
    QStringList texts{w->toolTip(), w->windowTitle()};
    if (auto* label = qobject_cast<QLabel*>(w)) {
        texts << label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        texts << button->text();
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        texts << box->currentText();
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        texts << edit->text();
    }
    for (QAction* a : w->actions()) {
        texts << a->text() << a->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// The record files of a short run of the whole program (fake controls, the simulated bench, a
// scripted clock) with the texts in the given language: file name -> bytes.
std::map<std::string, QByteArray> RecordedFiles(InterfaceLanguage language, std::string* hint) {
    QTemporaryDir dir;
    vantrel::qt::InstallInterfaceLanguage(*QCoreApplication::instance(), language, kBuildTree);
    std::map<std::string, QByteArray> files;
    {
        vantrel::sim::ManualClock simClock{1000};
        vantrel::sim::SimBench bench{simClock, 7};
        bench.connectMeterToGeneratorOutput1();
        vantrel::FakeWindow window;
        window.clock.date = {2013, 3, 5};
        window.clock.time = {9, 7, 3, 45};
        vantrel::Program program(window.controls(), window.services(), bench, {},
                                 dir.path().toStdString() + "/");
        program.FormCreate();
        bench.plugAll();
        window.QXGenerator_OUT1Freq.choose(256);
        window.QXLogger_StartStop.click();
        window.QXFrequencyMeter_StartStop.click();
        for (int tick = 0; tick < 40; ++tick) {
            simClock.advance(50);
            window.clock.time.millisecond = (window.clock.time.millisecond + 50) % 1000;
            window.QXLogger_MainTimer.fire();
            window.QXFrequencyMeter_Timer.fire();
        }
        *hint = window.QXLogger_FileName.hint();
        window.QXLogger_StartStop.click();
        window.QXFrequencyMeter_StartStop.click();
        program.FormDestroy();
    }
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            files[name.toStdString()] = f.readAll();
        }
    }
    vantrel::qt::InstallInterfaceLanguage(*QCoreApplication::instance(), InterfaceLanguage::Russian,
                                          kBuildTree);
    return files;
}

}  // namespace

class WindowLanguageTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The pairs of controls that touch in the Russian window (the layout places a few so):
        // the only ones allowed to touch in any language.
        QVERIFY(
            vantrel::qt::InstallInterfaceLanguage(*qApp, InterfaceLanguage::Russian, kBuildTree));
        QVERIFY(buildWindow());
        m_russianOverlaps = overlaps();
        tearDownWindow();
        QVERIFY(vantrel::qt::InstallInterfaceLanguage(*qApp, TestedLanguage(), kBuildTree));
        QVERIFY(buildWindow());
        m_window->showAccessRefused("/dev/hidraw7", EACCES);
        // For a look at the window in this language: VANTREL_SCREENSHOT_DIR=dir.
        const QString shots = qEnvironmentVariable("VANTREL_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            const QString language = qEnvironmentVariable("VANTREL_TEST_LANGUAGE");
            QTest::qWait(600);
            m_window->grab().save(shots + QStringLiteral("/window-%1.png").arg(language));
            if (auto* notice =
                    m_window->findChild<QMessageBox*>(QStringLiteral("AccessRefusedNotice"))) {
                notice->grab().save(shots + QStringLiteral("/notice-%1.png").arg(language));
            }
        }
    }
    void cleanupTestCase() { tearDownWindow(); }

    // English: nothing of the window is left in Russian. Russian: the texts are the sources.
    void everyTextIsInTheWindowsLanguage() {
        QList<QWidget*> widgets = m_window->findChildren<QWidget*>();
        widgets << m_window.get();
        auto* notice = m_window->findChild<QMessageBox*>(QStringLiteral("AccessRefusedNotice"));
        QVERIFY(notice != nullptr);
        widgets << notice << notice->findChildren<QWidget*>();
        int russian = 0;
        for (QWidget* w : widgets) {
            for (const QString& text : TextsOf(w)) {
                if (HasCyrillic(text)) {
                    ++russian;
                    if (TestedLanguage() == InterfaceLanguage::English) {
                        QFAIL(qPrintable(w->objectName() + QStringLiteral(": ") + text));
                    }
                }
            }
        }
        if (TestedLanguage() == InterfaceLanguage::Russian) {
            QVERIFY(russian > 50);
        }
        QCOMPARE(HasCyrillic(notice->text()), TestedLanguage() == InterfaceLanguage::Russian);
        const QString start =
            m_window->findChild<QAbstractButton*>(QStringLiteral("QXLogger_StartStop"))->text();
        QCOMPARE(start, TestedLanguage() == InterfaceLanguage::English ? QStringLiteral("Stop")
                                                                       : QStringLiteral("Стоп"));
    }

    // Every visible control's text shows whole, and no two controls cover one another that do
    // not in the Russian window, in the language's own words (the labels size themselves to
    // their texts).
    void everyTextFitsAndNothingOverlaps() {
        for (QWidget* w : shownControls()) {
            QVERIFY2(QRect(QPoint(0, 0), m_window->size()).contains(w->geometry()),
                     qPrintable(w->objectName()));
            if (auto* label = qobject_cast<QLabel*>(w)) {
                QVERIFY2(w->width() >= w->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(w->objectName()));
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                QVERIFY2(w->width() >= w->sizeHint().width() ||
                             w->width() >= w->fontMetrics().horizontalAdvance(button->text()) + 8,
                         qPrintable(w->objectName() + QStringLiteral(": ") + button->text()));
            }
        }
        for (const QString& pair : overlaps()) {
            QVERIFY2(m_russianOverlaps.contains(pair), qPrintable(pair));
        }
    }

    // The same answers and clock give the same record files, byte for byte, in both languages,
    // while the hints beside them are in each language's words.
    void recordFilesAreTheSameInEveryLanguage() {
        std::string russianHint;
        std::string englishHint;
        const auto russian = RecordedFiles(InterfaceLanguage::Russian, &russianHint);
        const auto english = RecordedFiles(InterfaceLanguage::English, &englishHint);
        QCOMPARE(russian.size(), std::size_t{2});
        QVERIFY(russian.begin()->second.count("\r\n") > 10);
        QVERIFY(russian == english);
        QVERIFY2(russianHint.find("Идёт запись, строк записано: 38") != std::string::npos,
                 russianHint.c_str());
        QVERIFY2(englishHint.find("Recording, lines written: 38") != std::string::npos,
                 englishHint.c_str());
        QVERIFY(vantrel::qt::InstallInterfaceLanguage(*qApp, TestedLanguage(), kBuildTree));
    }

    // A translation that cannot be found, or that is not a translation file, leaves the
    // source texts, and says so.
    void aMissingOrDamagedTranslationLeavesTheRussianTexts() {
        QTemporaryDir damaged;
        QFile junk(damaged.filePath(QStringLiteral("vantrel_en.qm")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a translation file\n");
        junk.close();
        for (const QString& folder : {damaged.path(), damaged.filePath(QStringLiteral("none"))}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no readable English"));
            QVERIFY(!vantrel::qt::InstallInterfaceLanguage(*qApp, InterfaceLanguage::English,
                                                           {folder}));
            QCOMPARE(vantrel::TranslatedText("Recording", "Старт"), std::string("Старт"));
        }
        QVERIFY(vantrel::qt::InstallInterfaceLanguage(*qApp, TestedLanguage(), kBuildTree));
    }

    void theInterfaceLanguageChoosesTheTexts_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << QStringList{"ru-RU", "ru"} << false;
        QTest::newRow("Russian first of two") << QStringList{"ru", "en-US"} << false;
        QTest::newRow("English") << QStringList{"en-US", "en"} << true;
        QTest::newRow("German") << QStringList{"de-DE", "de"} << true;
        QTest::newRow("unknown to the system") << QStringList{"xx-YY", "C"} << true;
        QTest::newRow("English before Russian") << QStringList{"en-GB", "ru"} << true;
        QTest::newRow("C locale") << QStringList{"C"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void theInterfaceLanguageChoosesTheTexts() {
        QFETCH(QStringList, languages);
        QFETCH(bool, english);
        QCOMPARE(vantrel::qt::LanguageFor(languages) == InterfaceLanguage::English, english);
    }

    void theLanguageOption_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("exitCode");  // -1: accepted
        QTest::newRow("ru") << "ru" << -1;
        QTest::newRow("EN") << "EN" << -1;
        QTest::newRow("de") << "de" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void theLanguageOption() {
        QFETCH(QString, value);
        QFETCH(int, exitCode);
        const ParsedCommandLine parsed =
            ParseCommandLine({QStringLiteral("vantrel"), QStringLiteral("--lang"), value});
        QCOMPARE(parsed.exitCode.value_or(-1), exitCode);
        if (exitCode == 1) {
            QVERIFY(parsed.message.find("--lang") != std::string::npos);
        }
    }

  private:
    // The window on the bench with every instrument plugged in and both recordings running,
    // after a few polls of both instruments (readouts, labels, hints).
    bool buildWindow() {
        m_bench = std::make_unique<vantrel::sim::SimBench>(m_clock, 1);
        m_bench->connectMeterToGeneratorOutput1();
        m_devices = std::make_unique<vantrel::BoundedDeviceController>(*m_bench);
        m_window = std::make_unique<TOstrel>(*m_devices, nullptr, m_dir.path().toStdString());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return false;
        }
        m_bench->plugAll();
        if (!QTest::qWaitFor(
                [this] {
                    return m_window->program().link().IsAttached(
                        vantrel::InstrumentKind::FreqMeter);
                },
                5000)) {
            return false;
        }
        m_window->findChild<QAbstractButton*>(QStringLiteral("QXLogger_StartStop"))->click();
        m_window->findChild<QAbstractButton*>(QStringLiteral("QXFrequencyMeter_StartStop"))
            ->click();
        QTest::qWait(400);
        return true;
    }
    void tearDownWindow() {
        m_window.reset();
        m_devices.reset();
        m_bench.reset();
        vantrel::JoinDeviceWorkers();
    }
    // The window's own controls that show (not the frames drawn around labels, not the
    // windows it opens).
    QList<QWidget*> shownControls() const {
        QList<QWidget*> shown;
        for (QWidget* w : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && !w->isWindow() && !w->objectName().isEmpty()) {
                shown << w;
            }
        }
        return shown;
    }
    QSet<QString> overlaps() const {
        QSet<QString> pairs;
        const QList<QWidget*> shown = shownControls();
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                if (shown[i]->geometry().intersects(shown[j]->geometry())) {
                    pairs << shown[i]->objectName() + QStringLiteral(" overlaps ") +
                                 shown[j]->objectName();
                }
            }
        }
        return pairs;
    }

    QSet<QString> m_russianOverlaps;
    QTemporaryDir m_dir;
    vantrel::sim::SteadyClock m_clock;
    std::unique_ptr<vantrel::sim::SimBench> m_bench;
    std::unique_ptr<vantrel::BoundedDeviceController> m_devices;
    std::unique_ptr<TOstrel> m_window;
};

int main(int argc, char** argv) {
    VantrelApplication app(argc, argv);
    WindowLanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"

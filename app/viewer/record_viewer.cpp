/*
 * Builds the viewer's window around the plot and keeps the list of open record files. Each added
 * path becomes a RecordSource that reads on a thread of its own, while the plot gets raw pointers
 * to the same sources. The reading threads touch no widget: a timer on the window's thread
 * collects their change flags, then repaints the plot and rewrites the status texts. Opening by
 * dialog, by drop or from another window ends in addFiles, and export takes its time range from
 * the plot. The last part lets another window open files in one shared viewer.
 */
#include "app/viewer/record_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/viewer/csv_export.h"
#include "app/viewer/record_plot.h"
#include "app/viewer/record_source.h"

namespace vantrel::viewer {

namespace {

// Knows only the two separators a readout can use: a locale whose decimal point is anything but a
// comma gets the point.
char LocaleSeparator() {
    const QString point = QLocale().decimalPoint();
    return point == QStringLiteral(",") ? ',' : '.';
}

QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

std::unique_ptr<QWidget> ViewerWindow(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& f : files) {
        list << QString::fromStdString(f);
    }
    return std::make_unique<RecordViewer>(list);
}

// Links that are not local files are left out, so an empty result means there is nothing here to
// open; the drag and drop handlers rely on that.
QStringList LocalFilesOf(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// The order in the body matters: addFiles reads m_follow and ends in refreshStatus, so the follow
// action, the labels and the plot must exist before it is called. An empty file list is fine and
// leaves the hint to open or drop a file.
RecordViewer::RecordViewer(const QStringList& files, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_plot(new RecordPlot(LocaleSeparator(), this)),
      m_status(new QLabel(this)),
      m_problems(new QPlainTextEdit(this)),
      m_menu(new QMenu(this)),
      m_directory(QDir::currentPath()) {
    setWindowTitle(QCoreApplication::translate("Viewer", "Запись"));
    setAcceptDrops(true);
    resize(1100, 600);

    QAction* open = m_menu->addAction(QCoreApplication::translate("Viewer", "Открыть запись…"));
    QAction* whole = m_menu->addAction(QCoreApplication::translate("Viewer", "Весь файл"));
    m_follow = m_menu->addAction(QCoreApplication::translate("Viewer", "Следить за файлом"));
    m_follow->setCheckable(true);
    m_follow->setChecked(true);
    m_menu->addSeparator();
    QAction* picture =
        m_menu->addAction(QCoreApplication::translate("Viewer", "Сохранить изображение…"));
    QAction* exportRange =
        m_menu->addAction(QCoreApplication::translate("Viewer", "Экспорт видимого в CSV…"));
    whole->setShortcut(Qt::Key_Home);
    connect(open, &QAction::triggered, this, [this] { askOpen(); });
    connect(whole, &QAction::triggered, m_plot, &RecordPlot::showWhole);
    // Reaches the sources open at this moment; those added later take the state of the check mark
    // in addFiles.
    connect(m_follow, &QAction::toggled, this, [this](bool on) {
        for (auto& s : m_sources) {
            s->setFollow(on);
        }
    });
    connect(picture, &QAction::triggered, this, [this] { askSavePicture(); });
    connect(exportRange, &QAction::triggered, this, [this] { askExport(); });
    connect(m_plot, &RecordPlot::contextMenuWanted, this,
            [this](const QPoint& at) { m_menu->popup(at); });

    auto* bar = new QHBoxLayout;
    // The buttons share the menu's actions, so the check mark of the follow action is the same in
    // both places and each command is connected once.
    for (QAction* action : {open, whole, m_follow, picture, exportRange}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    m_problems->setReadOnly(true);
    m_problems->setMaximumHeight(90);
    m_problems->setPlaceholderText(QCoreApplication::translate("Viewer", "Ошибок в файлах нет"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_problems);

    // With 40 ms between looks, a fast read redraws at most about 25 times a second, however often
    // its thread reports something new.
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    m_poll.start();
    addFiles(files);
    m_plot->setFocus();
}

// The plot is a child widget and is deleted only by the base class, after the members here are
// gone. It is therefore emptied first, or it would hold pointers to deleted sources. Clearing the
// list then waits for each reading thread to stop.
RecordViewer::~RecordViewer() {
    m_plot->setSources({});
    m_sources.clear();  // each joins its reading thread
}

// Opening a path that is already open replaces its source and reads the file again from the start,
// now last in the order: with a and b open, adding a gives b, a. Paths are compared as absolute
// text, so a symbolic link and its target count as two files. The folder of the last file added
// becomes the starting folder of the dialogs.
void RecordViewer::addFiles(const QStringList& files) {
    for (const QString& file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        m_directory = QFileInfo(path).absolutePath();
        std::erase_if(m_sources, [&](const auto& s) { return Qs(s->path()) == path; });
        m_sources.push_back(
            std::make_unique<RecordSource>(path.toStdString(), m_follow->isChecked()));
    }
    std::vector<RecordSource*> sources;
    QStringList names;
    for (auto& s : m_sources) {
        sources.push_back(s.get());
        names << QFileInfo(Qs(s->path())).fileName();
    }
    // The plot must get the new list before control returns to the event loop, because its next
    // paint goes through these pointers.
    m_plot->setSources(sources);
    setWindowTitle(names.isEmpty() ? QCoreApplication::translate("Viewer", "Запись")
                                   : QCoreApplication::translate("Viewer", "Запись — ") +
                                         names.join(QStringLiteral(", ")));
    refreshStatus();
}

// True with no files open. A source that ended early, for example because its file could not be
// opened, counts as read, so waiting for this does not hang on it.
bool RecordViewer::allRead() const {
    return std::all_of(m_sources.begin(), m_sources.end(), [](const auto& s) {
        const SourceStatus st = s->status();
        return st.readToEnd || st.ended;
    });
}

void RecordViewer::poll() {
    bool changed = false;
    for (auto& s : m_sources) {
        // takeChanged stands first so that it runs for every source; after `changed ||` it would
        // be skipped once one had reported, and the flags left set would cause another redraw at
        // the next tick.
        changed = s->takeChanged() || changed;
    }
    if (changed) {
        m_plot->update();
        refreshStatus();
    }
}

void RecordViewer::refreshStatus() {
    QStringList parts;
    QString problems;
    for (const auto& s : m_sources) {
        // One copy taken under the source's lock, so the numbers below belong to the same moment
        // and the lock is not held while the texts are built.
        const SourceStatus st = s->status();
        const QString name = QFileInfo(Qs(s->path())).fileName();
        QString part = name + QStringLiteral(": ");
        if (!st.error.empty()) {
            part += Qs(st.error);
        } else {
            part += QCoreApplication::translate("Viewer", "%1 строк").arg(st.rows);
            if (st.readToEnd && st.fileSize == 0) {
                part += QCoreApplication::translate("Viewer", ", пустой файл");
            }
            // The size test also keeps the division from a zero size. The cast cuts the fraction
            // off: 999 of 1000 bytes shows 99 %.
            if (!st.readToEnd && st.fileSize > 0) {
                part += QCoreApplication::translate("Viewer", ", чтение %1 %")
                            .arg(static_cast<int>(100.0 * static_cast<double>(st.bytesRead) /
                                                  static_cast<double>(st.fileSize)));
            }
            if (st.problemCount > 0) {
                part += QCoreApplication::translate("Viewer", ", ошибок: %1").arg(st.problemCount);
            }
            if (st.waitingForLineEnd) {
                part += QCoreApplication::translate("Viewer", ", ждёт конца строки %1")
                            .arg(st.lines + 1);
            }
            // Reaching the end is not enough, since a followed source goes on looking for appended
            // lines; ended tells that its thread has stopped.
            if (st.ended && st.readToEnd && st.problemCount == 0 && st.rows > 0 &&
                !m_follow->isChecked()) {
                part += QCoreApplication::translate("Viewer", ", прочитан");
            }
        }
        parts << part;
        for (const std::string& p : st.problems) {
            problems += name + QStringLiteral(": ") + Qs(p) + QLatin1Char('\n');
        }
        // A source keeps the texts of its first 200 problems but counts them all: with 250 found,
        // 200 are listed and this line tells of 50 more.
        if (st.problemCount > st.problems.size()) {
            problems += name +
                        QCoreApplication::translate("Viewer", ": … ещё %1")
                            .arg(st.problemCount - st.problems.size()) +
                        QLatin1Char('\n');
        }
    }
    m_status->setText(
        parts.isEmpty()
            ? QCoreApplication::translate("Viewer", "Откройте файл записи или перетащите его сюда")
            : parts.join(QStringLiteral("   ")));
    // Setting the text resets the scroll position and the selection, so it is done only when the
    // text differs. The comparison needs the trimmed form, because the box holds the text without
    // the last line feed.
    if (m_problems->toPlainText() != problems.trimmed()) {
        m_problems->setPlainText(problems.trimmed());
    }
}

QString RecordViewer::statusText() const {
    return m_status->text();
}
QString RecordViewer::problemsText() const {
    return m_problems->toPlainText();
}

// Renders the plot alone, without the buttons and status texts, at its present size. The format is
// PNG whatever ending the path has. `reason` may be null and is written only on failure.
bool RecordViewer::savePicture(const QString& path, QString* reason) const {
    const QImage image = m_plot->grab().toImage();
    if (!image.save(path, "PNG")) {
        if (reason != nullptr) {
            *reason = QCoreApplication::translate("Viewer", "Файл не записан.");
        }
        return false;
    }
    return true;
}

// Each file's pyramid turns the plot's time range into a begin and end for that file, and
// ExportCsv gets the times as well. While a file is still being read, only what has reached its
// pyramid can be found. The separator goes with each part because the files may differ in it.
bool RecordViewer::exportVisible(const QString& path, QString* reason) const {
    std::vector<ExportPart> parts;
    for (const auto& s : m_sources) {
        ExportPart part;
        part.path = s->path();
        part.separator = s->status().separator;
        s->pyramid().linesBetween(m_plot->from(), m_plot->to(), part.begin, part.end);
        parts.push_back(part);
    }
    std::string error;
    if (!ExportCsv(parts, m_plot->from(), m_plot->to(), path.toStdString(), error)) {
        if (reason != nullptr) {
            *reason = Qs(error);
        }
        return false;
    }
    return true;
}

void RecordViewer::askOpen() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QCoreApplication::translate("Viewer", "Открыть запись"), m_directory,
        QCoreApplication::translate("Viewer", "Файлы записи (*.csv);;Все файлы (*)"));
    if (!files.isEmpty()) {
        addFiles(files);
    }
}

void RecordViewer::askSavePicture() {
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("Viewer", "Сохранить изображение"),
        QDir(m_directory).filePath(QCoreApplication::translate("Viewer", "запись.png")),
        QStringLiteral("PNG (*.png)"));
    QString reason;
    if (!path.isEmpty() && !savePicture(path, &reason)) {
        QMessageBox::warning(this, windowTitle(), reason);
    }
}

void RecordViewer::askExport() {
    const QString path = QFileDialog::getSaveFileName(
        this, QCoreApplication::translate("Viewer", "Экспорт видимого"),
        QDir(m_directory).filePath(QCoreApplication::translate("Viewer", "запись-экспорт.csv")),
        QStringLiteral("CSV (*.csv)"));
    QString reason;
    // A cancelled dialog gives an empty path, which ends here without a message.
    if (!path.isEmpty() && !exportVisible(path, &reason)) {
        QMessageBox::warning(this, windowTitle(), reason);
    }
}

// Qt delivers the drop only if the drag was accepted on entering, so this test must let through
// whatever dropEvent can open.
void RecordViewer::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFilesOf(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void RecordViewer::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFilesOf(*event->mimeData());
    if (!files.isEmpty()) {
        addFiles(files);
        event->acceptProposedAction();
    }
}

}  // namespace vantrel::viewer

namespace vantrel::viewer {

namespace {

// Opens files in the window's viewer, and takes the files dropped on the window.
class ViewerOffer : public QObject {
  public:
    // The window is the parent, so this object is deleted with it and the reference to the window
    // does not outlive it.
    explicit ViewerOffer(QWidget& window) : QObject(&window), m_window(window) {}

    // Reuses the open viewer, so further files join those already shown. A new viewer starts empty
    // and gets its files through the same addFiles call. An empty list, as from a cancelled
    // dialog, opens no window.
    void open(const QStringList& files) {
        if (files.isEmpty()) {
            return;
        }
        if (m_viewer == nullptr) {
            m_viewer = new RecordViewer({}, &m_window);
            m_viewer->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_viewer->addFiles(files);
        m_viewer->show();
        m_viewer->raise();
        m_viewer->activateWindow();
    }
    void ask() {
        open(QFileDialog::getOpenFileNames(
            &m_window, QCoreApplication::translate("Viewer", "Открыть запись"), QDir::currentPath(),
            QCoreApplication::translate("Viewer", "Файлы записи (*.csv);;Все файлы (*)")));
    }

  protected:
    // Returning true keeps the event from the window's own handlers. Drags without local files,
    // and other events, go on to the window as before.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!LocalFilesOf(*drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFilesOf(*drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                open(files);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& m_window;
    // The viewer deletes itself when closed; QPointer then turns null, and the next open builds a
    // new one instead of using a dead pointer.
    QPointer<RecordViewer> m_viewer;
};

}  // namespace

// Call it once for a window: each call adds another filter and another entry to the menus. The
// window must accept drops, or Qt sends it no drag events for the filter to see.
void OfferRecordViewer(QWidget& window, const std::vector<QMenu*>& menus) {
    auto* offer = new ViewerOffer(window);
    for (QMenu* menu : menus) {
        menu->addSeparator();
        QAction* action = menu->addAction(QCoreApplication::translate("Viewer", "Открыть запись…"));
        // With the offer as the context object, the connection ends when the window deletes it,
        // even if a menu lives longer.
        QObject::connect(action, &QAction::triggered, offer, [offer] { offer->ask(); });
    }
    window.setAcceptDrops(true);
    window.installEventFilter(offer);
}

}  // namespace vantrel::viewer

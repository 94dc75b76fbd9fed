// The record viewer: a window of its own showing one or more record files of a session on one
// time axis (RecordPlot), each read on a thread of its own and followed while it grows.
//
// Its bar: "Открыть запись…" (adds files), "Весь файл" (the whole recording), "Следить"
// (follow appended lines, on by default), "Сохранить PNG…" (the visible picture) and
// "Экспорт…" (the visible range as CSV). The same entries are the plot's context menu. Files
// dropped on the window are added. Below the plot: each file's progress, lines and faults, and
// the faults themselves with file and line number.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class QMenu;
class QPlainTextEdit;

namespace vantrel::viewer {

class RecordPlot;
class RecordSource;

class RecordViewer : public QWidget {
    Q_OBJECT

  public:
    explicit RecordViewer(const QStringList& files = {}, QWidget* parent = nullptr);
    ~RecordViewer() override;

    // Opens more files beside those shown (a file already shown is read again).
    void addFiles(const QStringList& files);
    RecordPlot* plot() const { return m_plot; }
    // True once every file has been read to its end at least once.
    bool allRead() const;
    // The text of the status line and of the fault list as shown.
    QString statusText() const;
    QString problemsText() const;
    // Writes the visible picture as PNG; false with `reason` when it could not.
    bool savePicture(const QString& path, QString* reason = nullptr) const;
    // Writes the lines of the visible range as CSV; false with `reason` when it could not.
    bool exportVisible(const QString& path, QString* reason = nullptr) const;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void poll();
    void refreshStatus();
    void askOpen();
    void askSavePicture();
    void askExport();

    std::vector<std::unique_ptr<RecordSource>> m_sources;
    RecordPlot* m_plot;
    QLabel* m_status;
    QPlainTextEdit* m_problems;
    QMenu* m_menu;
    QAction* m_follow;
    QTimer m_poll;
    QString m_directory;
};

// The viewer as a program's main window on `files` (paths as given on the command line).
std::unique_ptr<QWidget> ViewerWindow(const std::vector<std::string>& files);

// Local paths of the files among dropped or pasted URLs.
QStringList LocalFilesOf(const QMimeData& data);

}  // namespace vantrel::viewer

namespace vantrel::viewer {

// Lets a window open record files in a viewer: an entry "Открыть запись…" at the end of each
// of `menus`, and files dropped anywhere on `window`. The viewer is one window of its own,
// owned by `window`, made at the first file and given each further one.
void OfferRecordViewer(QWidget& window, const std::vector<QMenu*>& menus);

}  // namespace vantrel::viewer

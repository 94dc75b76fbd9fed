// Saving a picture of a chart: the PNG writer, the name a new picture is offered under, and the
// chart's context menu whose one action, "Сохранить изображение…", asks for a file and writes the
// picture there.
//
// Nothing here repaints the chart on the screen: the picture is drawn into an image of its own
// from the points the chart holds at that moment, and the menu opens without blocking, so the
// chart's throttled replot (qt_chart.h) goes on while the menu or a dialog is open.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class QCustomPlot;
class QMenu;
class QAction;
class QWidget;

namespace vantrel::qt {

// The text of the context menu's action.
QString SaveImageActionText();

// Writes a PNG of the plot at its size in pixels (one image pixel per logical pixel) to path,
// replacing a file there. The file appears whole or not at all. Returns false, with the reason
// in *error when error is not null, when the file could not be written.
bool SaveChartPng(QCustomPlot& plot, const QString& path, QString* error = nullptr);

// The file name a new picture is offered under: "<chart>_<yyyy-MM-dd>_<hh-mm-ss>.png" in local
// time, "chart" standing for an empty chart name.
QString ChartImageName(const QString& chartName, const QDateTime& when);

// path, with ".png" appended unless it already ends in ".png" (in any case).
QString WithPngSuffix(const QString& path);

// The questions and messages of saving; DesktopChartImageDialogs() shows the desktop's dialogs,
// tests put their own answers in.
struct ChartImageDialogs {
    // Asks for the file to write, offering the suggested path; an empty answer cancels.
    std::function<QString(QWidget* parent, const QString& suggested)> askPath;
    // Asks whether an existing file may be replaced (asked only where ".png" was appended to the
    // answer, as the file dialog has not asked about that name).
    std::function<bool(QWidget* parent, const QString& path)> confirmReplace;
    // Reports a picture that could not be written.
    std::function<void(QWidget* parent, const QString& message)> showFailure;
};
ChartImageDialogs DesktopChartImageDialogs();

// The context menu of a chart. It is a child of the plot (the plot owns it), sets the plot's
// context menu policy and opens on the plot's context menu request (right click, menu key).
class ChartImageMenu : public QObject {
    Q_OBJECT

  public:
    explicit ChartImageMenu(QCustomPlot* plot);

    QMenu* menu() const { return m_menu; }
    // What a picture is offered as: `name` (what the chart shows) with the time after it, in
    // `directory` until a picture has been saved elsewhere. By default the plot's object name
    // in the user's pictures folder.
    void offerAs(const QString& name, const QString& directory);
    QAction* saveImageAction() const { return m_saveImage; }
    void setDialogs(ChartImageDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // Asks for a file (offering the last directory saved to and ChartImageName() of the plot's
    // object name and the local time), appends ".png" where missing, and writes the picture.
    // Returns true when a picture was written; false when the user cancelled or declined to
    // replace a file, or the file could not be written, which is reported through showFailure.
    bool saveImage();

  private:
    QCustomPlot* m_plot;
    QMenu* m_menu;
    QAction* m_saveImage;
    ChartImageDialogs m_dialogs;
    QString m_directory;
    QString m_name;  // empty: the plot's object name
};

}  // namespace vantrel::qt

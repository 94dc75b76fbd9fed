#include "app/window/chart_image.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

namespace vantrel::qt {

QString SaveImageActionText() {
    return QCoreApplication::translate("Chart", "Сохранить изображение…");
}

bool SaveChartPng(QCustomPlot& plot, const QString& path, QString* error) {
    const auto fail = [error](const QString& reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    // toPixmap draws the plot's current points into the pixmap only; the widget's own buffers
    // and its pending replot are left as they are.
    const QImage image = plot.toPixmap(plot.width(), plot.height(), 1.0).toImage();
    if (image.isNull()) {
        return fail(QStringLiteral("the chart has no size to draw"));
    }
    // Written beside the target and renamed over it once complete: a failed write leaves no
    // truncated picture and no half-replaced old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(file.errorString());
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return fail(writer.errorString());
    }
    if (!file.commit()) {
        return fail(file.errorString());
    }
    return true;
}

QString ChartImageName(const QString& chartName, const QDateTime& when) {
    const QString name = chartName.isEmpty() ? QStringLiteral("chart") : chartName;
    // No ':' in the time: it is awkward in file names on every desktop.
    return name + QLatin1Char('_') + when.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) +
           QStringLiteral(".png");
}

QString WithPngSuffix(const QString& path) {
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        return path;
    }
    return path + QStringLiteral(".png");
}

ChartImageDialogs DesktopChartImageDialogs() {
    ChartImageDialogs d;
    d.askPath = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(
            parent, QCoreApplication::translate("Chart", "Сохранить изображение"), suggested,
            QStringLiteral("PNG (*.png)"));
    };
    d.confirmReplace = [](QWidget* parent, const QString& path) {
        return QMessageBox::question(
                   parent, QApplication::applicationDisplayName(),
                   QCoreApplication::translate("Chart", "Файл «%1» уже существует. Заменить его?")
                       .arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    d.showFailure = [](QWidget* parent, const QString& message) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
    };
    return d;
}

namespace {

// Where the first picture is offered: the user's pictures folder where there is one.
QString firstDirectory() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

}  // namespace

ChartImageMenu::ChartImageMenu(QCustomPlot* plot)
    : QObject(plot),
      m_plot(plot),
      m_menu(new QMenu(plot)),
      m_saveImage(m_menu->addAction(SaveImageActionText())),
      m_dialogs(DesktopChartImageDialogs()),
      m_directory(firstDirectory()) {
    // The save runs once the menu has closed; a modal file dialog runs its own event loop, in
    // which the chart's timers and replots go on.
    connect(m_saveImage, &QAction::triggered, this, [this] { saveImage(); });
    // popup(), not exec(): opening the menu returns at once and the menu closes by itself.
    m_plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_plot, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_plot->mapToGlobal(pos)); });
}

void ChartImageMenu::offerAs(const QString& name, const QString& directory) {
    m_name = name;
    m_directory = directory;
}

bool ChartImageMenu::saveImage() {
    QWidget* parent = m_plot->window();
    const QString suggested =
        QDir(m_directory)
            .filePath(ChartImageName(m_name.isEmpty() ? m_plot->objectName() : m_name,
                                     QDateTime::currentDateTime()));
    const QString answer = m_dialogs.askPath(parent, suggested);
    if (answer.isEmpty()) {
        return false;
    }
    const QString path = WithPngSuffix(answer);
    if (path != answer && QFileInfo::exists(path) && !m_dialogs.confirmReplace(parent, path)) {
        return false;
    }
    QString reason;
    if (!SaveChartPng(*m_plot, path, &reason)) {
        m_dialogs.showFailure(
            parent, QCoreApplication::translate("Chart",
                                                "Не удалось сохранить изображение в файл «%1».\n%2")
                        .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    m_directory = QFileInfo(path).absolutePath();
    return true;
}

}  // namespace vantrel::qt

#include "ui/progress_audio_exporter.h"

#include "devices/module_library.h"
#include "files/file_store.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace pomelux {

namespace {

constexpr int kSteps = 1000;
constexpr int kRefreshMs = 50;

}  // namespace

ExportOutcome ProgressAudioExporter::exportAudio(const AudioExportJob& job)
{
    QProgressDialog dialog(QString::fromUtf8(kProgressText), QString::fromUtf8(kCancelText), 0, kSteps, &m_parent);
    dialog.setObjectName(QStringLiteral("AudioExportProgress"));
    dialog.setWindowTitle(QApplication::applicationName());
    // Modal, and shown at once: the window takes no input while the song is rendered from it.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);

    std::atomic<bool> cancelled{false};
    std::atomic<int> done{0};
    // The dialog hides itself on a cancel; shown again, it keeps the window from input until the
    // worker has stopped, at its next buffer.
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancelled = true;
        dialog.show();
    });
    QEventLoop loop;
    ExportOutcome outcome = ExportOutcome::Cancelled;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            // The module's library is loaded here, off the UI thread, when no port listing has yet.
            ModuleFactory* module = moduleLibrary();
            if (!module)
                throw FileError(job.path, moduleLibraryFailure());
            outcome = module->exportAudio(job, m_store, [&](double share) {
                done = static_cast<int>(share * kSteps);
                return !cancelled;
            });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer refresh;
    refresh.setInterval(kRefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&] {
        if (!cancelled)
            dialog.setValue(done);
    });
    refresh.start();
    dialog.show();
    loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

}  // namespace pomelux

#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;

// Keeps a window alive while the window's thread does long work that reports its progress
// often enough to repaint by: the fast run reports at most 0.08 s apart on a quiet machine,
// several times that on busy cores (see RunProgress). Work expected to take longer than a third of
// a second gets a dialog with the share done and a Cancel button (work of no known length: once
// it has taken a third of a second, with a busy bar and a label that says how far it got): the
// window keeps repainting, its controls take no input until the work ends, and closing the window
// cancels the work and lets the window close; a close the window refuses (its user, asked, chose to
// stay) leaves the work going. Shorter work shows nothing and handles no events, so it behaves
// exactly as if nothing watched it.
class TProgressWatch {
public:
    TProgressWatch(QWidget* owner, const std::string& caption, const std::string& label,
                   const std::string& cancelText);
    ~TProgressWatch();

    // Called with the share of the work done, from 0 to 1; false once the user cancelled or
    // closed the window.
    bool Report(double shareDone);
    // For work whose length is not known beforehand: the dialog, once shown, has a busy bar
    // and `label` in place of the constructor's, read anew at each report.
    bool ReportUnmeasured(const std::string& label);

    // How long work must be expected to take, or have taken, before the dialog shows. The
    // window's tests that cancel or close during a run lower it to 0, so that the dialog
    // shows at the run's first report however fast the machine: the largest run lasts only a
    // few generator periods, a fraction of a second on many cores.
    static inline qint64 longWorkMilliseconds = 333;

private:
    static constexpr int Steps = 1000;

    bool LongWork(double shareDone) const;
    void ShowDialog();
    bool KeepGoing();
    bool OwnerClosed() const;
    void HoldInput();
    void ReleaseInput();

    QWidget* owner_;
    std::string caption_, label_, cancelText_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
    std::unique_ptr<QObject> closeWatcher_;
    bool ownerClosed_ = false;
    std::vector<QPointer<QWidget>> heldControls_;
    QPointer<QWidget> focusBefore_;
};

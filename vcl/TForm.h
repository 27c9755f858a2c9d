#pragma once

#include "TObject.h"

#include <QWidget>

#include <functional>
#include <string>

enum class TPosition { poDesigned, poDesktopCenter };

// A top-level window whose controls sit at fixed positions in its client area.
//
// OnActivate runs when the form becomes the program's active form. Qt reports activation
// each time the window regains focus, after a message box closes or another program steps
// aside; only activation coming from another form of this program (or from none, at the
// first showing) counts.
class TForm : public QWidget, public TObject {
public:
    TForm();
    ~TForm() override;

    void SetCaption(const std::string& caption);
    void SetClientSize(int width, int height);
    TPosition Position = TPosition::poDesigned;
    // The desktop theme's face colour of dialogs and buttons, which Qt calls the window
    // colour: it follows the theme, light or dark, so the labels on it stay readable.
    void UseButtonFaceColor();
    // The named font at the given pixel height; see ResolveFont for what replaces it.
    void SetFont(const std::string& family, int pixelHeight);

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    // Runs when the window is asked to close, by Close() or the close box: setting CanClose
    // to false keeps it open, and so does an error the handler raises.
    std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
    // Runs whenever the client area changes size, the first showing included.
    TNotifyEvent OnResize;
    // The client area's size as SetClientSize last set it.
    int DesignedClientWidth() const { return designedWidth_; }
    int DesignedClientHeight() const { return designedHeight_; }

    // Runs OnCreate; the application calls it when construction completes.
    void DoCreate();
    // Orders the focus chain by each control's TabOrder, wrapping from the last back to
    // the first.
    void UpdateTabOrder();
    // The control that gets the focus when the form is first shown: the first tab stop.
    QWidget* FirstTabStop() const;

    void Show();
    void Close();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int designedWidth_ = 0;
    int designedHeight_ = 0;
    bool shown_ = false;
    bool activatedBefore_ = false;
};

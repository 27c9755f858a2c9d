#pragma once

#include "TControl.h"

#include <QFont>
#include <QGraphicsView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TPictureFormat { Png, Svg };

// The words of a picture's commands and of its one message, in the program's language.
struct TPictureCaptions {
    std::string enlarge; // opens the enlarged copy
    std::string savePng, saveSvg;
    std::string saveDialogTitle;
    std::string pngFiles, svgFiles; // the save dialog's filters, in Qt's form
    std::string suggestedName;      // the saved file's name, before its ending
    std::function<std::string(const std::string& path)> cannotWrite;
    // Commands of the picture's own, below the saves (in its enlarged copy too): what the
    // picture is drawn from, saved as data.
    struct Command {
        std::string caption;
        std::function<void()> run;
    };
    std::vector<Command> more;
};

// Something drawn that the user may look at closer and keep: the base of every chart and
// drawing of the window. Showing something, it takes the focus by Tab. A double click,
// Enter, or its context menu (also by the Menu key or Shift+F10) opens it in a window of its
// own that can be resized, and Escape closes; the menu also saves it as a PNG or SVG picture.
// It draws in the colours of the desktop theme, framed in its highlight colour while it has
// the focus, and a screen reader hears its title as its name.
class TPicture : public TControl<QGraphicsView> {
public:
    ~TPicture() override;

    // The commands appear in the context menu once they have their words.
    void SetCaptions(const TPictureCaptions& captions);
    // Over the enlarged copy and saved pictures, and the small picture's name for screen
    // readers; the small picture leaves it out, for room.
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // A copy in a window of its own, as large as the user likes, showing what the picture
    // shows from then on; one at a time, and it does not keep the program running when the
    // main window closes.
    TPicture* ShowEnlarged();
    // A control of the main window that the enlarged copy, when it opens, leaves in sight: it
    // opens beside the window where the screen has room, else over the window's far side.
    void KeepInSight(const QWidget* control) { keptInSight_ = control; }
    // Writes the picture in that format, with the format's ending added to a path without it
    // (see PicturePath): drawn anew at PictureSize with its title, a PNG at twice as many
    // pixels. False when it could not be written.
    bool SaveAs(const std::string& path, TPictureFormat format);
    // Draws the picture as SaveAs draws it, at PictureSize with its title in the paper's
    // colours, scaled into `target` of `painter`: vector graphics on a vector device (a PDF
    // page). Its letters are drawn larger where the scale would leave them under
    // LeastPaperPoints on paper (by the device's resolution), so that they come out at
    // least that large.
    void RenderOnPage(QPainter& painter, const QRectF& target) const;
    // The same, drawn anew at `size` rather than PictureSize.
    void RenderOnPage(QPainter& painter, const QRectF& target, const QSize& size) const;
    static constexpr double LeastPaperPoints = 8;
    // The smallest letters, in the picture's pixels, that a picture drawn at `size` into a
    // rectangle `paperWidth` points wide needs for LeastPaperPoints on paper.
    static double LeastLetterPixels(const QSize& size, double paperWidth);
    // Veils the picture in its background colour, so that it reads as no longer current;
    // what is saved or enlarged is drawn unveiled.
    void SetFaded(bool faded);
    bool Faded() const { return faded_; }
    static std::string PicturePath(const std::string& path, TPictureFormat format);
    // A picture file's ending, without its dot.
    static std::string EndingOf(TPictureFormat format);
    // Keeps the picture a stop of the Tab key while it shows nothing but a message, so that
    // the keyboard meets it in the same place before there is something to draw as after:
    // a screen reader then reads the message as its description.
    void SetTabStopWhenEmpty(bool always);
    static constexpr QSize PictureSize{800, 500};
    static constexpr int PicturePixelRatio = 2;
    // The colours a picture is saved in: black on white, for a page.
    static QPalette PaperPalette();

protected:
    // Within a form, or with no parent a copy in a window of its own.
    explicit TPicture(QWidget* parent);

    // A picture of the same kind with no parent, which CopyInto then fills.
    virtual std::unique_ptr<TPicture> NewCopy() const = 0;
    // Puts what this picture shows, its title included, into a copy made by NewCopy.
    virtual void CopyInto(TPicture& copy) const = 0;
    // Takes the desktop's colours and the window's font again: either changed, or the
    // picture was enabled.
    virtual void Restyle() = 0;
    // The title drawn over a picture in a window of its own.
    virtual void ShowTitle(const QString& title) = 0;
    // Lays a copy out at its size before it is drawn into a file.
    virtual void Settle() {}
    // A copy drawn at `size` for a page, with its title, on white whatever the desktop's theme,
    // its letters no smaller than `leastLetterPixels`.
    std::unique_ptr<TPicture> PaperCopy(const QSize& size = PictureSize,
                                        double leastLetterPixels = 0) const;
    // `font` made as large as the least letters a paper copy is drawn in (none elsewhere).
    QFont Legible(QFont font) const;

    // `font` in the generic sans-serif family, for every text of a picture. A saved SVG names
    // the family of each text, and a viewer knows this one by that name, where Qt's default
    // ("Sans Serif") or the window's Tahoma would send it to a font of other widths, spacing
    // the words of a title apart.
    static QFont PictureFont(QFont font);

    // After what the picture shows has changed: the keyboard reaches it while it shows
    // something, and an open enlarged copy shows the same.
    void Changed(bool showsSomething);

    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& exposed) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double leastLetterPixels_ = 0;
    bool faded_ = false;
    bool tabStopWhenEmpty_ = false;
    bool showsSomething_ = false;
    static constexpr int FocusFrameWidth = 2;
    void SaveWithDialog(TPictureFormat format);

    void Follow();

    TPictureCaptions captions_;
    std::string title_;
    std::unique_ptr<TPicture> enlarged_;
    const QWidget* keptInSight_ = nullptr;
    void PlaceEnlarged();
};

#include "TPicture.h"

#include "Exceptions.h"
#include "TApplication.h"
#include "TFileDialog.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

TPicture::TPicture(QWidget* parent) : TControl(parent) {
    if (parent)
        setFocusPolicy(Qt::NoFocus); // until it shows something: see Changed
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

TPicture::~TPicture() = default;

void TPicture::SetCaptions(const TPictureCaptions& captions) {
    captions_ = captions;
    for (QAction* action : actions())
        delete action;
    const std::pair<const std::string&, std::function<void()>> commands[] = {
        {captions_.enlarge, [this] { ShowEnlarged(); }},
        {captions_.savePng, [this] { SaveWithDialog(TPictureFormat::Png); }},
        {captions_.saveSvg, [this] { SaveWithDialog(TPictureFormat::Svg); }},
    };
    // A copy in its own window is enlarged already: it only saves.
    for (const auto& [caption, command] : std::span(commands).subspan(isWindow() ? 1 : 0)) {
        auto* action = new QAction(QString::fromStdString(caption), this);
        connect(action, &QAction::triggered, this,
                [command] { Application->Guard([&command] { command(); }); });
        addAction(action);
    }
    for (const TPictureCaptions::Command& command : captions_.more) {
        auto* action = new QAction(QString::fromStdString(command.caption), this);
        connect(action, &QAction::triggered, this,
                [run = command.run] { Application->Guard([&run] { run(); }); });
        addAction(action);
    }
}

void TPicture::SetTitle(const std::string& title) {
    title_ = title;
    if (isWindow()) {
        setWindowTitle(QString::fromStdString(title));
        ShowTitle(QString::fromStdString(title));
    }
    setAccessibleName(QString::fromStdString(title));
}

void TPicture::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Application->Guard([this] { ShowEnlarged(); });
    else if (event->key() == Qt::Key_Escape && isWindow())
        close(); // as a dialog closes
    else
        QGraphicsView::keyPressEvent(event);
}

// The keyboard's place shown by a frame in the desktop's highlight colour: the picture
// itself draws no focused look.
void TPicture::SetFaded(bool faded) {
    faded_ = faded;
    viewport()->update();
}

void TPicture::drawForeground(QPainter* painter, const QRectF& exposed) {
    QGraphicsView::drawForeground(painter, exposed);
    if (faded_ && !isWindow()) {
        painter->save();
        painter->resetTransform();
        QColor veil = palette().color(QPalette::Window);
        veil.setAlpha(150);
        painter->fillRect(viewport()->rect(), veil);
        painter->restore();
    }
    if (!hasFocus() || isWindow())
        return;
    painter->save();
    painter->resetTransform();
    painter->setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidth));
    painter->setBrush(Qt::NoBrush);
    const int inset = FocusFrameWidth / 2;
    painter->drawRect(viewport()->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

void TPicture::focusInEvent(QFocusEvent* event) {
    QGraphicsView::focusInEvent(event);
    viewport()->update();
}

void TPicture::focusOutEvent(QFocusEvent* event) {
    QGraphicsView::focusOutEvent(event);
    viewport()->update();
}

void TPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    QGraphicsView::mouseDoubleClickEvent(event);
    Application->Guard([this] { ShowEnlarged(); });
}

void TPicture::changeEvent(QEvent* event) {
    QGraphicsView::changeEvent(event);
    // Enabling again changes the colours in use, though not the palette: a picture held
    // during a long run would stay greyed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange ||
        event->type() == QEvent::FontChange)
        Restyle();
}

TPicture* TPicture::ShowEnlarged() {
    if (isWindow())
        return this; // already a window of its own
    if (!enlarged_) {
        enlarged_ = NewCopy();
        enlarged_->SetCaptions(captions_);
        enlarged_->setAttribute(Qt::WA_QuitOnClose, false);
        enlarged_->resize(PictureSize);
    }
    CopyInto(*enlarged_);
    if (!enlarged_->isVisible())
        PlaceEnlarged();
    enlarged_->show();
    enlarged_->activateWindow();
    return enlarged_.get();
}

// Beside the main window, right or left, where the screen holds the copy whole; else as far
// from the kept control as the screen allows, narrowed so as not to cover it.
void TPicture::PlaceEnlarged() {
    const QWidget* main = window();
    const QScreen* screen = main->screen();
    if (screen == nullptr)
        return;
    const QRect room = screen->availableGeometry();
    const QRect beside = main->frameGeometry();
    // The copy's frame, not drawn yet, as wide as the main window's.
    const QSize frame = beside.size() - main->size();
    QSize outer = enlarged_->size() + frame;
    const int top = std::clamp(beside.top(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - outer.height()));
    for (const int left : {beside.right() + 1, beside.left() - outer.width()}) {
        const QRect place(QPoint(left, top), outer);
        if (room.contains(place)) {
            enlarged_->move(place.topLeft());
            return;
        }
    }
    // Else over the window, on the side of the kept control with the most room, the whole
    // copy where it fits there, else cut to the room.
    QRect place(QPoint(room.right() + 1 - outer.width(), top), outer);
    if (keptInSight_ != nullptr) {
        const QRect kept(keptInSight_->mapToGlobal(QPoint()), keptInSight_->size());
        const QRect sides[] = {QRect(QPoint(kept.right() + 1, room.top()), room.bottomRight()),
                               QRect(QPoint(room.left(), kept.bottom() + 1), room.bottomRight()),
                               QRect(room.topLeft(), QPoint(kept.left() - 1, room.bottom())),
                               QRect(room.topLeft(), QPoint(room.right(), kept.top() - 1))};
        long largest = -1;
        for (const QRect& side : sides) {
            const QSize fits = outer.boundedTo(side.size().expandedTo(QSize(0, 0)));
            if (const long area = static_cast<long>(fits.width()) * fits.height();
                !side.isEmpty() && area > largest) {
                largest = area;
                // Kept to the main window's top or left where the side allows.
                const int x = std::clamp(beside.left(), side.left(),
                                         std::max(side.left(), side.right() + 1 - fits.width()));
                const int y = std::clamp(beside.top(), side.top(),
                                         std::max(side.top(), side.bottom() + 1 - fits.height()));
                place = QRect(QPoint(x, y), fits);
            }
        }
    }
    enlarged_->resize(place.size() - frame);
    enlarged_->move(place.topLeft().x() < room.left() ? room.left() : place.left(), place.top());
}

void TPicture::Changed(bool showsSomething) {
    // A small picture that shows something is reached by Tab after its page's tab, so that
    // the keyboard can enlarge it (Enter) and save it (its menu); an empty one is passed by,
    // as an empty table is.
    showsSomething_ = showsSomething;
    if (!isWindow())
        setFocusPolicy(showsSomething || tabStopWhenEmpty_ ? Qt::StrongFocus : Qt::NoFocus);
    Follow();
}

void TPicture::SetTabStopWhenEmpty(bool always) {
    tabStopWhenEmpty_ = always;
    Changed(showsSomething_);
}

// An open enlarged copy shows what the picture shows, run after run.
void TPicture::Follow() {
    if (enlarged_ && enlarged_->isVisible())
        CopyInto(*enlarged_);
}

QPalette TPicture::PaperPalette() {
    QPalette paper(Qt::white);
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        paper.setColor(role, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        paper.setColor(role, Qt::black);
    paper.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));
    paper.setColor(QPalette::Midlight, QColor(0xD0, 0xD0, 0xD0));
    return paper;
}

QFont TPicture::Legible(QFont font) const {
    if (leastLetterPixels_ <= 0)
        return font;
    const double pixels =
        font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * logicalDpiY() / 72.0;
    if (pixels < leastLetterPixels_)
        font.setPixelSize(static_cast<int>(std::ceil(leastLetterPixels_)));
    return font;
}

QFont TPicture::PictureFont(QFont font) {
    font.setFamily("sans-serif");
    return font;
}

std::string TPicture::EndingOf(TPictureFormat format) {
    return format == TPictureFormat::Png ? "png" : "svg";
}

void TPicture::SaveWithDialog(TPictureFormat format) {
    const std::string ending = EndingOf(format);
    const std::optional<std::string> path =
        ChooseFile(this, TFileDialogKind::Save, captions_.saveDialogTitle,
                   format == TPictureFormat::Png ? captions_.pngFiles : captions_.svgFiles,
                   captions_.suggestedName + "." + ending, ending);
    if (path && !SaveAs(*path, format))
        throw Exception(captions_.cannotWrite ? captions_.cannotWrite(PicturePath(*path, format))
                                              : PicturePath(*path, format));
}

std::string TPicture::PicturePath(const std::string& path, TPictureFormat format) {
    const QString ending = QString::fromStdString("." + EndingOf(format));
    const QString file = QString::fromStdString(path);
    return (file.endsWith(ending, Qt::CaseInsensitive) ? file : file + ending).toStdString();
}

// Drawn anew at a size for a report, with its title, on white as a page is, whatever the
// desktop's theme.
std::unique_ptr<TPicture> TPicture::PaperCopy(const QSize& size, double leastLetterPixels) const {
    std::unique_ptr<TPicture> picture = NewCopy();
    picture->leastLetterPixels_ = leastLetterPixels;
    picture->setAttribute(Qt::WA_DontShowOnScreen);
    picture->setPalette(PaperPalette());
    picture->resize(size);
    CopyInto(*picture);
    picture->show();
    picture->Settle();
    return picture;
}

void TPicture::RenderOnPage(QPainter& painter, const QRectF& target) const {
    RenderOnPage(painter, target, PictureSize);
}

double TPicture::LeastLetterPixels(const QSize& size, double paperWidth) {
    return size.width() > 0 && paperWidth > 0 ? LeastPaperPoints * size.width() / paperWidth : 0;
}

void TPicture::RenderOnPage(QPainter& painter, const QRectF& target, const QSize& size) const {
    // Points on paper a pixel of the picture takes: the target's scale, the painter's own,
    // and the device's units.
    const QTransform& world = painter.worldTransform();
    const double deviceScale =
        std::sqrt(std::abs(world.determinant())) * 72.0 / painter.device()->logicalDpiY();
    const double scale = std::min(target.width() / size.width(), target.height() / size.height());
    const std::unique_ptr<TPicture> picture =
        PaperCopy(size, LeastLetterPixels(size, size.width() * scale * deviceScale));
    picture->QGraphicsView::render(&painter, target, picture->viewport()->rect());
}

bool TPicture::SaveAs(const std::string& path, TPictureFormat format) {
    const QString file = QString::fromStdString(PicturePath(path, format));
    const std::unique_ptr<TPicture> picture = PaperCopy();
    if (format == TPictureFormat::Svg) {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(PictureSize);
        svg.setViewBox(QRect(QPoint(), PictureSize));
        // At the screen's resolution, the text is as large as in the PNG, and its words are
        // spaced as drawn.
        svg.setResolution(picture->logicalDpiX());
        svg.setTitle(QString::fromStdString(title_));
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        picture->render(&painter);
        return painter.end();
    }
    QImage image(PictureSize * PicturePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(PicturePixelRatio);
    image.fill(picture->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scene drawn into the picture's logical size: a widget's own render would scale it
    // by the pixel ratio a second time.
    picture->QGraphicsView::render(&painter, QRectF(QPointF(), PictureSize),
                                   picture->viewport()->rect());
    painter.end();
    return image.save(file, "PNG");
}

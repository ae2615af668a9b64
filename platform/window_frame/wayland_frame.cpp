/*
 * Puts a content widget into a frameless top-level window that the program draws itself. A
 * ContentFrame lays out a one-pixel border, a TitleStrip and the content, copies the content's
 * title and icon whenever they change, and hands its own close to the content. TitleStrip shrinks
 * the title font through FontThatFits whenever the title or the strip's width changes, and a left
 * press on it starts a system move. FrameAround installs an accessibility factory once per
 * process, and FrameOnWayland builds a frame only when DesktopDrawsFrames is false.
 */
#include "platform/window_frame/wayland_frame.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "platform/window_frame/desktop_frames.h"

namespace convtaux::platform {
namespace {

// Height of the title strip. Caption buttons are four pixels smaller so they fit inside it, and a
// Window frame adds this height to the content's height.
constexpr int kStripHeight = 24;
constexpr int kBorder = 1;
constexpr int kTitlePixels = 13;
const QColor kActiveCaption(0, 0, 128);
const QColor kInactiveCaption(128, 128, 128);
const QColor kBorderColour(64, 64, 64);

QToolButton *CaptionButton(QWidget *parent, const char *objectName, QStyle::StandardPixmap icon,
                           const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(parent->style()->standardIcon(icon, nullptr, parent));
    button->setAutoRaise(false);
    button->setFixedSize(kStripHeight - 4, kStripHeight - 4);
    // Not a stop of the content's tab order.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

// The title strip: icon, title, minimise, close.  A drag anywhere else on it
// moves the window.
class TitleStrip : public QWidget {
public:
    // `minimizable` puts a minimise button between the title and the close button, and close
    // always comes last. The strip starts in the inactive colours until the frame gets an
    // activation change.
    TitleStrip(QWidget *frame, bool minimizable) : QWidget(frame)
    {
        setFixedHeight(kStripHeight);
        setAutoFillBackground(true);
        icon_ = new QLabel(this);
        icon_->setFixedSize(16, 16);
        title_ = new QLabel(this);
        title_->setObjectName(QString::fromLatin1(kFrameTitleName));
        title_->setTextFormat(Qt::PlainText);
        title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // With an ignored horizontal size policy, the layout gives the title whatever width is
        // left, so a long title never widens the frame. FitTitle then fits the text to that width.
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont font = title_->font();
        font.setBold(true);
        font.setPixelSize(kTitlePixels);
        // baseFont_ keeps the bold full-size font, so each fit starts from the largest size and
        // not from the last reduced one.
        baseFont_ = font;
        title_->setFont(font);
        auto *close = CaptionButton(this, kFrameCloseName, QStyle::SP_TitleBarCloseButton,
                                    QStringLiteral("Fermer"));
        connect(close, &QToolButton::clicked, frame, &QWidget::close);

        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 0, 2, 0);
        layout->setSpacing(4);
        layout->addWidget(icon_);
        layout->addWidget(title_, 1);
        if (minimizable) {
            auto *minimize = CaptionButton(this, kFrameMinimizeName, QStyle::SP_TitleBarMinButton,
                                           QStringLiteral("Réduire"));
            connect(minimize, &QToolButton::clicked, frame, &QWidget::showMinimized);
            layout->addWidget(minimize);
        }
        layout->addWidget(close);
        ShowActive(false);
    }

    void SetTitle(const QString &title)
    {
        fullTitle_ = title;
        FitTitle();
    }

    void SetIcon(const QIcon &icon) { icon_->setPixmap(icon.pixmap(16, 16)); }

    void ShowActive(bool active)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, active ? kActiveCaption : kInactiveCaption);
        colours.setColor(QPalette::WindowText, Qt::white);
        setPalette(colours);
    }

protected:
    // The label's available width is only known after a resize, so the title is fitted again here
    // as well as in SetTitle.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        FitTitle();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }

private:
    void FitTitle()
    {
        const int width = title_->contentsRect().width();
        const QFont font = FontThatFits(baseFont_, fullTitle_, width);
        title_->setFont(font);
        // Elided only when even the smallest size does not fit.
        title_->setText(QFontMetrics(font).elidedText(fullTitle_, Qt::ElideRight, width));
        title_->setAccessibleName(fullTitle_);
    }

    QLabel *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QFont baseFont_;
    QString fullTitle_;
};

class ContentFrame;

// What screen readers see of the frame: the one window, a frame named by the
// content's title, active while it has the focus.
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget *frame) : QAccessibleWidget(frame, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.active = widget()->isActiveWindow();
        return state;
    }
};

QAccessibleInterface *FrameAccessibleFactory(const QString &, QObject *object);

class ContentFrame : public QWidget {
public:
    // A Dialog frame takes the content's parent as its own parent, while a Window frame has none.
    // The content's size is read before the content becomes a plain child. A Window frame is then
    // fixed to that size plus the border on each side and the strip: content of 400×300 gives
    // 402×326.
    ContentFrame(QWidget *content, FrameKind kind)
        : QWidget(kind == FrameKind::Dialog ? content->parentWidget() : nullptr,
                  Qt::Window | Qt::FramelessWindowHint),
          content_(content)
    {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, kBorderColour);
        setPalette(colours);
        setAutoFillBackground(true);
        strip_ = new TitleStrip(this, kind == FrameKind::Window);

        const QSize contentSize = content->size();
        content->setParent(this, Qt::Widget);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
        layout->setSpacing(0);
        layout->addWidget(strip_);
        layout->addWidget(content);
        if (kind == FrameKind::Window) {
            setFixedSize(contentSize + QSize(2 * kBorder, kStripHeight + 2 * kBorder));
        } else {
            // A dialog sets its size when it is shown: the frame follows it.
            layout->setSizeConstraint(QLayout::SetFixedSize);
        }

        // Copies the title and icon now, then again on each change. The frame is the connections'
        // context object, so they end when the frame is destroyed.
        FollowContent();
        connect(content, &QWidget::windowTitleChanged, this, [this] { FollowContent(); });
        connect(content, &QWidget::windowIconChanged, this, [this] { FollowContent(); });
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The content decides: it may ask the user and stay open.
        event->setAccepted(content_->close());
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange) {
            strip_->ShowActive(isActiveWindow());
            // Readers follow the focus only inside the active window.
            QAccessible::State changed;
            // Only the active flag is reported as changed, so readers re-read it through
            // FrameAccessible::state().
            changed.active = true;
            QAccessibleStateChangeEvent notice(this, changed);
            QAccessible::updateAccessibility(&notice);
        }
        QWidget::changeEvent(event);
    }

private:
    void FollowContent()
    {
        setWindowTitle(content_->windowTitle());
        setWindowIcon(content_->windowIcon());
        strip_->SetTitle(content_->windowTitle());
        strip_->SetIcon(content_->windowIcon());
    }

    QWidget *content_;
    TitleStrip *strip_ = nullptr;
};

QAccessibleInterface *FrameAccessibleFactory(const QString &, QObject *object)
{
    if (auto *frame = dynamic_cast<ContentFrame *>(object))
        return new FrameAccessible(frame);
    return nullptr;
}

} // namespace

// Starts from the font's pixel size, or from its metrics height when the font has no pixel size.
// It then lowers the size one pixel at a time while the text is wider than `width`, never going
// below `smallestPixels`. A font already at or below that floor comes back at its own size. For
// example, width 0 with any non-empty text and a 13-pixel font returns the font at 7 pixels.
QFont FontThatFits(QFont font, const QString &text, int width, int smallestPixels)
{
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    font.setPixelSize(pixels);
    while (pixels > smallestPixels && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(--pixels);
    return font;
}

std::unique_ptr<QWidget> FrameAround(QWidget *content, FrameKind kind)
{
    // The static initialiser runs only on the first call, so the factory is installed once however
    // many frames are built.
    static const bool described = [] {
        QAccessible::installFactory(FrameAccessibleFactory);
        return true;
    }();
    (void)described;
    return std::make_unique<ContentFrame>(content, kind);
}

std::unique_ptr<QWidget> FrameOnWayland(QWidget *content)
{
    // Where the desktop draws frames, no frame is built and the caller shows the content itself.
    if (DesktopDrawsFrames())
        return nullptr;
    return FrameAround(content);
}

} // namespace convtaux::platform

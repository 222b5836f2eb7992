#include "ui/keyboard_focus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QSlider>

#include <vector>

namespace pomelux {

namespace {

bool takesTab(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; }

// A list's or a text's own scroll bars follow its view, which takes the keys itself.
bool insideAScrollArea(const QWidget* bar, const QWidget& root)
{
    for (const QWidget* parent = bar->parentWidget(); parent && parent != &root; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    return false;
}

// Qt moves a horizontal bar by Left and Right through the switch that makes Up move a vertical
// scroll bar up, so a horizontal scroll bar's arrows run backwards, and its Page Up moves a track
// bar right but a scroll bar left. Here every horizontal bar moves towards its left end on Left
// and Page Up, as a vertical one moves up on Up and Page Up; the wheel stays as Qt has it.
class HorizontalKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (!page && key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        auto* bar = static_cast<QAbstractSlider*>(watched);
        const auto* slider = qobject_cast<QSlider*>(bar);
        const bool minimumAtTheLeft = (slider && slider->invertedAppearance()) == bar->isRightToLeft();
        const bool leftwards = key == Qt::Key_Left || key == Qt::Key_PageUp;
        const bool down = leftwards == minimumAtTheLeft;
        using A = QAbstractSlider::SliderAction;
        bar->triggerAction(page ? (down ? A::SliderPageStepSub : A::SliderPageStepAdd)
                                : (down ? A::SliderSingleStepSub : A::SliderSingleStepAdd));
        return true;
    }
};

}  // namespace

void makeBarsKeyboardControls(QWidget& root)
{
    for (QAbstractSlider* bar : root.findChildren<QAbstractSlider*>()) {
        if (insideAScrollArea(bar, root))
            continue;
        bar->setFocusPolicy(Qt::StrongFocus);
        // A vertical track bar drawn with its minimum at the top moves up on Up, as a scroll bar does.
        if (auto* slider = qobject_cast<QSlider*>(bar); slider && slider->orientation() == Qt::Vertical)
            slider->setInvertedControls(slider->invertedAppearance());
        if (bar->orientation() == Qt::Horizontal)
            bar->installEventFilter(new HorizontalKeys(bar));
    }
}

void chainTabOrder(std::span<QWidget* const> regions)
{
    if (regions.empty())
        return;
    QWidget* window = regions.front()->window();
    std::vector<QWidget*> chain;
    for (QWidget* region : regions) {
        // The focus chain holds every widget of the window in the order it was made.
        for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain())
            if (region->isAncestorOf(widget) && takesTab(widget))
                chain.push_back(widget);
    }
    for (std::size_t k = 1; k < chain.size(); ++k)
        QWidget::setTabOrder(chain[k - 1], chain[k]);
}

bool keyboardWorksABar()
{
    return qobject_cast<QAbstractSlider*>(QApplication::focusWidget()) && QGuiApplication::mouseButtons() == Qt::NoButton;
}

BarFocusFrame::BarFocusFrame(QWidget& root) : QObject(&root), m_root(root)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void BarFocusFrame::follow(QWidget* focused)
{
    auto* bar = qobject_cast<QAbstractSlider*>(focused);
    if (!bar || !m_root.isAncestorOf(bar)) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame)
        m_frame = new QFocusFrame(&m_root);
    m_frame->setWidget(bar);
}

}  // namespace pomelux

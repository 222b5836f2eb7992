/*
 * Paints a titled group box in the palette's Button colour by changing its Window role, which the
 * automatic fill uses.
 */
#include "ui/region_frame.h"

namespace pomelux {

RegionFrame::RegionFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, panel.color(QPalette::Button));
    setPalette(panel);
}

}  // namespace pomelux

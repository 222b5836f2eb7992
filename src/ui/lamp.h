#pragma once

#include <QColor>
#include <QWidget>

namespace pomelux {

/// A round indicator lamp: bright when lit, dark when out. Assistive technology reads its name
/// and whether it is lit.
class Lamp : public QWidget {
    Q_OBJECT
public:
    Lamp(const QColor& colour, QWidget* parent);

    bool isLit() const { return m_lit; }
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_lit = false;
};

}  // namespace pomelux

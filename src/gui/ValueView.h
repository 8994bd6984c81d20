#pragma once
// TValueView: a panel that paints its read-only values itself. The values sit in cells placed by
// the panel's own layout among its labels and indicators; a changed value repaints only its cell,
// without a widget, a style frame or a text layout per value. Like a read-only field, a cell can
// be selected (click, arrow keys) and copied (Ctrl+C, context menu), screen readers get each
// cell's label and value, and sizes follow the panel's font. User-interface thread.

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLayoutItem;
class QSpacerItem;

class TValueView : public QFrame {
    Q_OBJECT
public:
    explicit TValueView(QWidget* AParent = nullptr);
    ~TValueView() override;

    // A cell named AName (the name a field would have had), as wide as AWidest in the panel's
    // font; ALabel names it for screen readers. The returned item goes into the panel's layout,
    // which owns it.
    QLayoutItem* AddCell(const std::string& AName, QLabel* ALabel, const QString& AWidest);

    int CellCount() const { return static_cast<int>(FCells.size()); }
    // -1 for a name without a cell.
    int CellIndex(const std::string& AName) const;
    const std::string& CellName(int ACell) const { return FCells[static_cast<size_t>(ACell)].Name; }
    QString CellText(int ACell) const { return FCells[static_cast<size_t>(ACell)].Text; }
    // The colour the cell's text is painted in now.
    QColor CellColour(int ACell) const;
    bool CellEnabled(int ACell) const { return FCells[static_cast<size_t>(ACell)].Enabled; }
    QString CellLabel(int ACell) const;
    QRect CellRect(int ACell) const;

    // Each repaints the cell only when something changed. A colour applies while enabled; a
    // disabled cell is grey like a disabled field.
    void SetCellText(int ACell, const QString& AText);
    void SetCellColour(int ACell, std::optional<QRgb> AColour);
    void SetCellEnabled(int ACell, bool AEnabled);

    // The selected cell (-1: none) and copying its value to the clipboard.
    int Selected() const { return FSelected; }
    void Select(int ACell);
    void CopySelected() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    struct TCell {
        std::string Name;
        QPointer<QLabel> Label;
        QString Widest;
        QSpacerItem* Item = nullptr; // owned by the layout
        QString Text;
        std::optional<QRgb> Colour;
        bool Enabled = true;
    };
    QSize CellSize(const QString& AWidest) const;
    // The sunken frame of a cell as the style draws a read-only field, painted once per state.
    const QPixmap& Frame(QSize ASize, bool AEnabled);
    void ResizeCells();
    int CellAt(const QPoint& APos) const;
    void UpdateCell(int ACell);
    void NotifyValue(int ACell);

    std::vector<TCell> FCells;
    int FSelected = -1;
    struct TFrameCache {
        QSize Size;
        bool Enabled;
        qreal Ratio;
        QPixmap Picture;
    };
    std::vector<TFrameCache> FFrames;
};

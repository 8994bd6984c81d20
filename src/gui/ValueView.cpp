/*
 * Draws a panel of read-only value fields itself, instead of holding one line edit per value.
 * AddCell reserves a fixed-size layout item for each cell, sized to its widest expected text. The
 * layout places the item, and paintEvent draws a cached style frame plus right-aligned text in the
 * cell's centred rect. Cells can be selected by mouse or keys and copied to the clipboard. A
 * factory installed by the first view exposes each cell to screen readers as a child interface,
 * offset after the panel's widget children. Font and style changes resize the cells; palette and
 * enabled changes drop the cached frames.
 */
#include "ValueView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QSpacerItem>
#include <QStyleOptionFrame>
#include <algorithm>
#include <map>

namespace {

// Read-only text: the horizontal and vertical margins a line edit keeps inside its frame.
constexpr int TextMarginX = 2;

// CellSize, Frame and paintEvent all use this option, so the measured size, the drawn frame and
// the text rect agree. Focus and hover are removed so every frame looks the same; a disabled field
// switches to the Disabled palette group.
QStyleOptionFrame FieldOption(const QWidget* AWidget, const QRect& ARect, bool AEnabled) {
    QStyleOptionFrame option;
    option.initFrom(AWidget);
    option.rect = ARect;
    option.lineWidth = AWidget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, AWidget);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (!AEnabled) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    option.features = QStyleOptionFrame::None;
    return option;
}

// One cell to screen readers: a read-only field named by its label.
class TCellAccessible : public QAccessibleInterface {
public:
    TCellAccessible(TValueView* AView, int ACell) : FView(AView), FCell(ACell) {}
    // FView is a QPointer and becomes null when the view is destroyed; every query then returns an
    // empty answer.
    bool isValid() const override { return FView && FCell < FView->CellCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FView); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text AText) const override {
        if (!isValid())
            return {};
        if (AText == QAccessible::Name)
            return FView->CellLabel(FCell);
        if (AText == QAccessible::Value)
            return FView->CellText(FCell);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = FView->CellRect(FCell);
        // Screen readers want screen coordinates, so the widget-relative cell rect is mapped to
        // global.
        return QRect(FView->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.readOnly = true;
        s.focusable = true;
        s.selectable = true;
        s.selected = FView->Selected() == FCell;
        // It counts as focused only while the view itself has keyboard focus, the same condition
        // under which paintEvent draws the highlight.
        s.focused = s.selected && FView->hasFocus();
        // Disabled when either the whole view or the cell is, the same test CellColour uses.
        s.disabled = !FView->isEnabled() || !FView->CellEnabled(FCell);
        s.invisible = !FView->isVisible();
        return s;
    }

private:
    QPointer<TValueView> FView;
    int FCell;
};

// The panel: its widgets (labels, indicators) and then its cells.
class TValueViewAccessible : public QAccessibleWidget {
public:
    explicit TValueViewAccessible(TValueView* AView) : QAccessibleWidget(AView, QAccessible::Grouping) {}
    ~TValueViewAccessible() override {
        // Frees every cell interface that child() registered.
        for (const auto& [cell, id] : FIds)
            QAccessible::deleteAccessibleInterface(id);
    }
    // The widget's own children come first, then one child per cell. child, indexOfChild, childAt,
    // focusChild and the view's NotifyValue all use this offset; with 3 labels and 5 cells, cell 2
    // is child 5.
    int childCount() const override { return QAccessibleWidget::childCount() + View()->CellCount(); }
    QAccessibleInterface* child(int AIndex) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (AIndex < widgets)
            return QAccessibleWidget::child(AIndex);
        const int cell = AIndex - widgets;
        if (cell >= View()->CellCount())
            return nullptr;
        auto it = FIds.find(cell);
        // Interfaces are registered lazily, on first request, and reused through their id. FIds is
        // mutable because child() is const.
        if (it == FIds.end())
            it = FIds.emplace(cell, QAccessible::registerAccessibleInterface(new TCellAccessible(View(), cell))).first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* AChild) const override {
        for (const auto& [cell, id] : FIds)
            if (QAccessible::accessibleInterface(id) == AChild)
                return QAccessibleWidget::childCount() + cell;
        return QAccessibleWidget::indexOfChild(AChild);
    }
    QAccessibleInterface* childAt(int AX, int AY) const override {
        // childAt gets screen coordinates, while CellRect is widget-relative.
        const QPoint at = View()->mapFromGlobal(QPoint(AX, AY));
        for (int i = 0; i < View()->CellCount(); ++i)
            if (View()->CellRect(i).contains(at))
                return child(QAccessibleWidget::childCount() + i);
        return QAccessibleWidget::childAt(AX, AY);
    }
    QAccessibleInterface* focusChild() const override {
        if (View()->hasFocus() && View()->Selected() >= 0)
            return child(QAccessibleWidget::childCount() + View()->Selected());
        return QAccessibleWidget::focusChild();
    }

private:
    TValueView* View() const { return static_cast<TValueView*>(widget()); }
    mutable std::map<int, QAccessible::Id> FIds;
};

// Returns null for any other object, so Qt uses its usual interface for it.
QAccessibleInterface* ValueViewAccessible(const QString&, QObject* AObject) {
    if (auto* view = qobject_cast<TValueView*>(AObject))
        return new TValueViewAccessible(view);
    return nullptr;
}

// A cell's place in the layout: a fixed size that, unlike a plain spacer, keeps the layout's
// spacing to its neighbours as a field does.
class TCellItem : public QSpacerItem {
public:
    using QSpacerItem::QSpacerItem;
    // A layout puts no spacing around empty items, so reporting non-empty keeps the gaps a real
    // field would get.
    bool isEmpty() const override { return false; }
};

} // namespace

TValueView::TValueView(QWidget* AParent) : QFrame(AParent) {
    // A static local's initialiser runs once per process, so the factory is installed by the first
    // view only.
    static const bool installed = [] {
        QAccessible::installFactory(ValueViewAccessible);
        return true;
    }();
    (void)installed;
    // Needed for Tab focus and clicks, which the key navigation and Copy depend on.
    setFocusPolicy(Qt::StrongFocus);
}

TValueView::~TValueView() = default;

// The returned item is for the caller to place in a layout. The view keeps the pointer and reads
// the item's geometry for CellRect and its size for ResizeCells.
QLayoutItem* TValueView::AddCell(const std::string& AName, QLabel* ALabel, const QString& AWidest) {
    TCell cell;
    cell.Name = AName;
    cell.Label = ALabel;
    cell.Widest = AWidest;
    const QSize size = CellSize(AWidest);
    cell.Item = new TCellItem(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    FCells.push_back(std::move(cell));
    return FCells.back().Item;
}

// A linear search; with duplicate names the first wins, and -1 means none.
int TValueView::CellIndex(const std::string& AName) const {
    for (size_t i = 0; i < FCells.size(); ++i)
        if (FCells[i].Name == AName)
            return static_cast<int>(i);
    return -1;
}

// Grey when the cell or the view is disabled; otherwise the cell's own colour, or the palette's
// active text colour if none was set.
QColor TValueView::CellColour(int ACell) const {
    const TCell& cell = FCells[static_cast<size_t>(ACell)];
    if (!cell.Enabled || !isEnabled())
        return palette().color(QPalette::Disabled, QPalette::Text);
    return cell.Colour ? QColor::fromRgb(*cell.Colour) : palette().color(QPalette::Active, QPalette::Text);
}

// Turns the label into an accessible name: mnemonic ampersands are removed and a trailing colon is
// cut, so "&Voltage:" becomes "Voltage". A cell without a label falls back to its name.
QString TValueView::CellLabel(int ACell) const {
    const QLabel* label = FCells[static_cast<size_t>(ACell)].Label;
    if (!label)
        return QString::fromStdString(CellName(ACell));
    QString text = label->text();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// For a 100x30 area at (10,5) and an 80x22 size, the result is (20,9,80,22).
QRect TValueView::CellRect(int ACell) const {
    const TCell& cell = FCells[static_cast<size_t>(ACell)];
    const QRect area = cell.Item->geometry();
    const QSize size = cell.Item->sizeHint();
    // Centred in its layout cell, as the layout places a fixed-size field.
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void TValueView::UpdateCell(int ACell) { update(CellRect(ACell)); }

void TValueView::NotifyValue(int ACell) {
    // Events are sent only while a screen reader is active, so no cell interfaces are created
    // otherwise.
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this)) {
        // childCount minus CellCount is the number of widget children, the same offset
        // TValueViewAccessible uses.
        if (QAccessibleInterface* cell = view->child(view->childCount() - CellCount() + ACell)) {
            QAccessibleValueChangeEvent event(cell, CellText(ACell));
            QAccessible::updateAccessibility(&event);
        }
    }
}

void TValueView::SetCellText(int ACell, const QString& AText) {
    TCell& cell = FCells[static_cast<size_t>(ACell)];
    // An unchanged text causes neither a repaint nor a value-change event.
    if (cell.Text == AText)
        return;
    cell.Text = AText;
    UpdateCell(ACell);
    NotifyValue(ACell);
}

void TValueView::SetCellColour(int ACell, std::optional<QRgb> AColour) {
    TCell& cell = FCells[static_cast<size_t>(ACell)];
    if (cell.Colour == AColour)
        return;
    cell.Colour = AColour;
    UpdateCell(ACell);
}

void TValueView::SetCellEnabled(int ACell, bool AEnabled) {
    TCell& cell = FCells[static_cast<size_t>(ACell)];
    if (cell.Enabled == AEnabled)
        return;
    cell.Enabled = AEnabled;
    UpdateCell(ACell);
}

void TValueView::Select(int ACell) {
    // Any index out of range, -1 included, clears the selection. Both the old and the new cell are
    // repainted.
    const int cell = ACell >= 0 && ACell < CellCount() ? ACell : -1;
    if (cell == FSelected)
        return;
    if (FSelected >= 0)
        UpdateCell(FSelected);
    FSelected = cell;
    if (FSelected >= 0) {
        UpdateCell(FSelected);
        // A focus event on the new cell lets a screen reader follow the keyboard selection.
        if (hasFocus() && QAccessible::isActive())
            if (QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this))
                if (QAccessibleInterface* focused = view->focusChild()) {
                    QAccessibleEvent event(focused, QAccessible::Focus);
                    QAccessible::updateAccessibility(&event);
                }
    }
}

void TValueView::CopySelected() const {
    // Copies the cell's value text, not its label.
    if (FSelected >= 0)
        QApplication::clipboard()->setText(CellText(FSelected));
}

QSize TValueView::CellSize(const QString& AWidest) const {
    // The size of a read-only field showing AWidest in this font and style.
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(AWidest) + 16;
    const int textHeight = std::max(metrics.height(), 14) + 2;
    const QStyleOptionFrame option = FieldOption(this, QRect(), true);
    // The height comes from the style's line-edit size for this content, so the cells match real
    // line edits in the same style.
    const QSize field = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, textHeight), this);
    return QSize(width, field.height());
}

void TValueView::ResizeCells() {
    // The cached frames are sized for the old cells, so they are dropped; invalidating the layout
    // makes the new fixed sizes take effect.
    FFrames.clear();
    for (TCell& cell : FCells) {
        const QSize size = CellSize(cell.Widest);
        cell.Item->changeSize(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    if (layout())
        layout()->invalidate();
    update();
}

// The cache is keyed by size, enabled state and device pixel ratio. The returned reference lives
// only until the next call adds an entry (push_back may reallocate), so callers use it at once, as
// paintEvent does.
const QPixmap& TValueView::Frame(QSize ASize, bool AEnabled) {
    const qreal ratio = devicePixelRatioF();
    for (const TFrameCache& f : FFrames)
        if (f.Size == ASize && f.Enabled == AEnabled && f.Ratio == ratio)
            return f.Picture;
    // The pixmap is ratio-scaled in pixels, so the frame stays sharp on high-density screens.
    QPixmap picture(ASize * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The painter must finish before the pixmap is copied into the cache.
        QPainter painter(&picture);
        const QStyleOptionFrame option = FieldOption(this, QRect(QPoint(0, 0), ASize), AEnabled);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    }
    FFrames.push_back({ASize, AEnabled, ratio, picture});
    return FFrames.back().Picture;
}

void TValueView::paintEvent(QPaintEvent* AEvent) {
    QFrame::paintEvent(AEvent);
    QPainter painter(this);
    const bool focused = hasFocus();
    for (int i = 0; i < CellCount(); ++i) {
        const QRect rect = CellRect(i);
        // Only cells meeting the update region are drawn, so UpdateCell's small rects repaint a
        // single cell.
        if (!AEvent->region().intersects(rect))
            continue;
        const TCell& cell = FCells[static_cast<size_t>(i)];
        const bool enabled = cell.Enabled && isEnabled();
        painter.drawPixmap(rect.topLeft(), Frame(rect.size(), enabled));
        const QStyleOptionFrame option = FieldOption(this, rect, enabled);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this)
                                   .adjusted(TextMarginX, 0, -TextMarginX, 0);
        // The highlight shows only while the view has focus; otherwise the selected cell looks
        // like the others.
        if (i == FSelected && focused) {
            // Selected like the whole text of a field.
            const int width = std::min(painter.fontMetrics().horizontalAdvance(cell.Text), contents.width());
            // The band hugs the right-aligned text, clipped to the contents width. With 40 px of
            // text in contents from x 10, 60 wide, right() is 69 and the band runs from 30 to 69.
            const QRect band(contents.right() - width + 1, contents.y() + (contents.height() - fontMetrics().height()) / 2,
                             width, fontMetrics().height());
            painter.fillRect(band, palette().brush(QPalette::Active, QPalette::Highlight));
            painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        } else {
            painter.setPen(CellColour(i));
        }
        painter.drawText(contents, Qt::AlignRight | Qt::AlignVCenter, cell.Text);
    }
}

int TValueView::CellAt(const QPoint& APos) const {
    for (int i = 0; i < CellCount(); ++i)
        if (CellRect(i).contains(APos))
            return i;
    return -1;
}

void TValueView::mousePressEvent(QMouseEvent* AEvent) {
    // Selects the clicked cell, then lets QFrame handle the press.
    const int cell = CellAt(AEvent->position().toPoint());
    if (cell >= 0)
        Select(cell);
    QFrame::mousePressEvent(AEvent);
}

void TValueView::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->matches(QKeySequence::Copy)) {
        CopySelected();
        return;
    }
    // With no cells, last is -1 and every Select below clears the selection.
    const int last = CellCount() - 1;
    switch (AEvent->key()) {
    case Qt::Key_Left:
    // Back one cell, stopping at 0. From no selection, both directions go to cell 0.
    case Qt::Key_Up: Select(FSelected <= 0 ? 0 : FSelected - 1); return;
    case Qt::Key_Right:
    case Qt::Key_Down: Select(FSelected < 0 ? 0 : std::min(FSelected + 1, last)); return;
    case Qt::Key_Home: Select(0); return;
    case Qt::Key_End: Select(last); return;
    default: QFrame::keyPressEvent(AEvent);
    }
}

void TValueView::contextMenuEvent(QContextMenuEvent* AEvent) {
    const int cell = CellAt(AEvent->pos());
    // Outside every cell, the base menu handling applies.
    if (cell < 0) {
        QFrame::contextMenuEvent(AEvent);
        return;
    }
    // Right-clicking selects the cell first, so Copy acts on it.
    Select(cell);
    QMenu menu(this);
    // The toolkit's own text, in the language the program loaded for its dialogs.
    QAction* copy = menu.addAction(QCoreApplication::translate("QLineEdit", "&Copy"));
    copy->setShortcut(QKeySequence::Copy);
    if (menu.exec(AEvent->globalPos()) == copy)
        CopySelected();
}

void TValueView::focusInEvent(QFocusEvent* AEvent) {
    // Focus by keyboard selects the first cell so Copy has a target; a click selects through
    // mousePressEvent instead. A cell already selected is repainted to show its highlight.
    if (FSelected < 0 && CellCount() > 0 && AEvent->reason() != Qt::MouseFocusReason)
        Select(0);
    else if (FSelected >= 0)
        UpdateCell(FSelected);
    QFrame::focusInEvent(AEvent);
}

void TValueView::focusOutEvent(QFocusEvent* AEvent) {
    // Repainted to remove the highlight, which is drawn only while the view has focus.
    if (FSelected >= 0)
        UpdateCell(FSelected);
    QFrame::focusOutEvent(AEvent);
}

void TValueView::changeEvent(QEvent* AEvent) {
    QFrame::changeEvent(AEvent);
    switch (AEvent->type()) {
    case QEvent::FontChange:
    // A new font or style changes the field sizes and frames.
    case QEvent::StyleChange: ResizeCells(); break;
    case QEvent::PaletteChange:
    // The cached frames and the text colours depend on the palette and the enabled state.
    case QEvent::EnabledChange: FFrames.clear(); update(); break;
    default: break;
    }
}

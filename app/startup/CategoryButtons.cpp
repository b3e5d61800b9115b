/*
 * Builds a vertical side menu in which each category is a header button followed by a container
 * widget that holds that category's item buttons. Headers and containers are inserted above a
 * trailing stretch, so the entries stay packed at the top. Clicking a header hides or shows its
 * container and swaps the arrow icon. Clicking an item first marks it as the single selected one,
 * tracked in m_selected, and then runs its action. Items are found later only by object name
 * through findChild, so with duplicate handler names only one of them is returned.
 */
#include "CategoryButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A focused header gets a lighter background, so keyboard movement through the headers stays
// visible.
const QString kCategoryStyle = QStringLiteral(
    "QToolButton { background-color: #34495E; color: white; font-weight: bold; border: none;"
    " text-align: left; padding-left: 8px; }"
    "QToolButton:focus { background-color: #4A6580; }");
// The [selected="true"] selector reads a dynamic property, and Qt re-evaluates it only when a
// style sheet is applied again, which is why select() reassigns this same sheet.
const QString kItemStyle = QStringLiteral(
    "QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #F5F5F5);"
    " color: #2C3E50; font-weight: bold; font-size: 11px; border: none; border-bottom: 1px solid #E0E0E0;"
    " text-align: left; padding-left: 2px; }"
    "QToolButton:hover, QToolButton:focus { background: #E6ECF7; }"
    "QToolButton:disabled { color: #A0A0A0; }"
    "QToolButton[selected=\"true\"] { background: #C6D3EF; }");

constexpr int kMinimumWidth = 246;
const QSize kIconSize(24, 24);

// Every item icon drawn on a 24x24 canvas: pictures of other sizes would start
// the captions at different places.
QIcon itemIcon(const QIcon &icon)
{
    // For example, a 48x32 icon comes out as 24x16 and is drawn at (0,4). A null icon leaves the
    // canvas blank, so its caption still starts where the others do.
    QPixmap canvas(kIconSize);
    canvas.fill(Qt::transparent);
    if (!icon.isNull()) {
        const QPixmap picture = icon.pixmap(kIconSize).scaled(kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawPixmap((kIconSize.width() - picture.width()) / 2, (kIconSize.height() - picture.height()) / 2,
                           picture);
    }
    return QIcon(canvas);
}

// The category header's arrow: down while its items show, right when collapsed.
QIcon categoryArrow(bool expanded)
{
    QPixmap canvas(12, 12);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // Expanded draws a down-pointing triangle with its top edge from (1,3) to (11,3) and its tip
    // at (6,9). Collapsed draws the same shape pointing right.
    if (expanded) {
        arrow.moveTo(1, 3);
        arrow.lineTo(11, 3);
        arrow.lineTo(6, 9);
    } else {
        arrow.moveTo(3, 1);
        arrow.lineTo(9, 6);
        arrow.lineTo(3, 11);
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::white);
    return QIcon(canvas);
}

} // namespace

TCategoryButtons::TCategoryButtons(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    // As wide as the longest caption needs, never narrower than the usual bar.
    setMinimumWidth(kMinimumWidth);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The stretch is always the last layout entry, and AddCategory inserts in front of it, so the
    // buttons stay at the top.
    m_layout->addStretch(1);
}

int TCategoryButtons::AddCategory(const QString &caption)
{
    auto *title = new QToolButton(this);
    // The suffix is the category count before the append, so it equals the index this call
    // returns: the first category is ...Categories0.
    title->setObjectName(QStringLiteral("CtbBarraLateralCategories%1").arg(m_categories.size()));
    title->setText(caption);
    title->setFixedHeight(32);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setIcon(categoryArrow(true));
    title->setIconSize(QSize(12, 12));
    title->setCursor(Qt::PointingHandCursor);
    title->setStyleSheet(kCategoryStyle);

    auto *items = new QWidget(this);
    auto *itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(0);

    // With no categories yet, count() is 1 and insertAt is 0. The header and then its container go
    // directly above the stretch.
    const int insertAt = m_layout->count() - 1; // before the stretch
    m_layout->insertWidget(insertAt, title);
    m_layout->insertWidget(insertAt + 1, items);
    // The container is the connection's context object, so the toggle dies with it. isHidden()
    // reflects the last explicit hide, so each click flips the state.
    connect(title, &QToolButton::clicked, items, [title, items] {
        const bool expand = items->isHidden();
        items->setVisible(expand);
        title->setIcon(categoryArrow(expand));
    });
    m_categories.append({title, items, itemsLayout});
    // AddItem uses this index to find the category again.
    return int(m_categories.size() - 1);
}

QToolButton *TCategoryButtons::AddItem(int category, const QString &caption, const QIcon &icon,
                                       const QString &handlerName, const std::function<void()> &action)
{
    // category must be an index returned by AddCategory.
    const Category &target = m_categories.at(category);
    auto *item = new QToolButton(target.items);
    // Item() looks the button up by this name.
    item->setObjectName(handlerName);
    item->setText(caption);
    item->setToolTip(caption);
    item->setIcon(itemIcon(icon));
    item->setIconSize(kIconSize);
    item->setFixedHeight(32);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item->setCursor(Qt::PointingHandCursor);
    item->setStyleSheet(kItemStyle);
    target.itemsLayout->addWidget(item);
    // The selection is made before the action runs, so the highlight is already set if the action
    // opens a modal window. An empty action only selects.
    connect(item, &QToolButton::clicked, this, [this, item, action] {
        select(item);
        if (action)
            action();
    });
    return item;
}

void TCategoryButtons::keyPressEvent(QKeyEvent *event)
{
    auto *focused = qobject_cast<QToolButton *>(focusWidget());
    // Only a tool button inside this widget that has the focus is clicked. Every other key, and
    // Enter elsewhere, goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused && isAncestorOf(focused)) {
        focused->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QToolButton *TCategoryButtons::Item(const QString &handlerName) const
{
    return findChild<QToolButton *>(handlerName);
}

void TCategoryButtons::select(QToolButton *item)
{
    // The previous item loses its highlight, and its sheet is reapplied so the property selector
    // is read again. Selecting the same item twice clears it and then sets it again.
    if (m_selected) {
        m_selected->setProperty("selected", false);
        m_selected->setStyleSheet(kItemStyle);
    }
    m_selected = item;
    item->setProperty("selected", true);
    item->setStyleSheet(kItemStyle);
}

#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QToolButton;
class QVBoxLayout;

// Vertical side menu of categories, each with its item buttons; a category
// title collapses or expands its items.
class TCategoryButtons : public QWidget
{
    Q_OBJECT
public:
    explicit TCategoryButtons(QWidget *parent = nullptr);

    // The category header is named "CtbBarraLateralCategories" + its index.
    int AddCategory(const QString &caption);
    // The item button is named after its handler so that callers and tests can find it.
    QToolButton *AddItem(int category, const QString &caption, const QIcon &icon, const QString &handlerName,
                         const std::function<void()> &action);
    QToolButton *Item(const QString &handlerName) const;

protected:
    // Enter chooses the entry that has the focus, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Category
    {
        QToolButton *title;
        QWidget *items;
        QVBoxLayout *itemsLayout;
    };
    void select(QToolButton *item);

    QVBoxLayout *m_layout;
    QList<Category> m_categories;
    QToolButton *m_selected = nullptr;
};

/*
 * Checks that a QObject tree survives ComponentToString and then StringToComponent. The text is
 * nested "object Name: Class" blocks closed by "end", with indented "Prop = value" lines for
 * stored properties. Strings are single-quoted, with doubled quotes and #NN for control codes;
 * enums use key names and booleans True and False. Reading creates each object by class name,
 * which is why the tests register TSampleComponent* first and give it a Q_INVOKABLE constructor.
 */
#include "QvrLibCmmFuncoes.h"
#include "QvrObjectText.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QObject>

#include <memory>

// Has one property of each kind the text form handles, plus a STORED false one that the writer
// must skip.
class TSampleComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER m_caption)
    Q_PROPERTY(int Count MEMBER m_count)
    Q_PROPERTY(double Ratio MEMBER m_ratio)
    Q_PROPERTY(bool Active MEMBER m_active)
    Q_PROPERTY(Kind Shape MEMBER m_shape)
    Q_PROPERTY(QDate Start MEMBER m_start)
    Q_PROPERTY(int Computed READ computed STORED false)

public:
    // Q_ENUM lets Shape be written as kdRound and lets an unknown key such as kdOval be refused on
    // reading.
    enum Kind { kdNone, kdSquare, kdRound };
    Q_ENUM(Kind)

    Q_INVOKABLE explicit TSampleComponent(QObject *parent = nullptr) : QObject(parent) {}

    int computed() const { return 42; }

    QString m_caption;
    int m_count = 0;
    double m_ratio = 0;
    bool m_active = false;
    Kind m_shape = kdNone;
    QDate m_start;
};

namespace {
// Every property is set away from its default. The tree has a named TSampleComponent child, which
// holds an unnamed plain QObject. Both children are owned through Qt parenting, so releasing the
// returned pointer frees them all.
std::unique_ptr<TSampleComponent> sample()
{
    qRegisterMetaType<TSampleComponent *>();
    auto root = std::make_unique<TSampleComponent>();
    root->setObjectName(QStringLiteral("FrmPedido"));
    // An apostrophe, an accented letter and a newline, written back as 'Pedido d''água'#10'linha
    // 2'.
    root->m_caption = QString::fromUtf8("Pedido d'água\nlinha 2");
    root->m_count = -7;
    root->m_ratio = 0.1;
    root->m_active = true;
    root->m_shape = TSampleComponent::kdRound;
    root->m_start = QDate(2023, 1, 31);
    auto *child = new TSampleComponent(root.get());
    child->setObjectName(QStringLiteral("EdtCliente"));
    child->m_caption = QStringLiteral("Cliente");
    new QObject(child);
    return root;
}
} // namespace

// An unnamed object is written with nothing before the colon, and a null root gives an empty
// string.
TEST(QvrObjectText, Write_ListsStoredPropertiesAndChildren)
{
    const auto root = sample();
    const QString text = TQvrLibCmmFuncoes::ComponentToString(root.get());
    EXPECT_TRUE(text.startsWith(QStringLiteral("object FrmPedido: TSampleComponent\n")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("  Caption = 'Pedido d''água'#10'linha 2'\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  Shape = kdRound\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  Active = True\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  object EdtCliente: TSampleComponent\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    object : QObject\n    end\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Computed")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("end\n")));
    EXPECT_EQ(TQvrLibCmmFuncoes::ComponentToString(nullptr), QString());
}

TEST(QvrObjectText, Read_RebuildsTheSameTree)
{
    const auto root = sample();
    std::unique_ptr<QObject> copy(TQvrLibCmmFuncoes::StringToComponent(TQvrLibCmmFuncoes::ComponentToString(root.get())));
    auto *rebuilt = qobject_cast<TSampleComponent *>(copy.get());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->objectName(), QStringLiteral("FrmPedido"));
    EXPECT_EQ(rebuilt->m_caption, root->m_caption);
    EXPECT_EQ(rebuilt->m_count, -7);
    EXPECT_EQ(rebuilt->m_ratio, 0.1);
    EXPECT_TRUE(rebuilt->m_active);
    EXPECT_EQ(rebuilt->m_shape, TSampleComponent::kdRound);
    EXPECT_EQ(rebuilt->m_start, QDate(2023, 1, 31));
    auto *child = rebuilt->findChild<TSampleComponent *>(QStringLiteral("EdtCliente"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->m_caption, QStringLiteral("Cliente"));
    EXPECT_EQ(child->children().size(), 1);
    // Writing the rebuilt tree must reproduce the original text, so values such as the double 0.1
    // must come back exactly.
    EXPECT_EQ(TQvrLibCmmFuncoes::ComponentToString(rebuilt), TQvrLibCmmFuncoes::ComponentToString(root.get()));
}

// Any flaw refuses the whole text with nullptr: an unregistered class, an unknown property or enum
// key, an unparsable int, an unclosed string, a missing or extra end, or a second top-level
// object.
TEST(QvrObjectText, Read_RefusesWhatItCannotRebuild)
{
    qRegisterMetaType<TSampleComponent *>();
    const char *const texts[] = {
        "",
        "garbage",
        "object X: TUnknownClass\nend\n",
        "object X: TSampleComponent\n  Missing = 1\nend\n",
        "object X: TSampleComponent\n  Count = abc\nend\n",
        "object X: TSampleComponent\n  Shape = kdOval\nend\n",
        "object X: TSampleComponent\n  Caption = 'open\nend\n",
        "object X: TSampleComponent\n  Caption = 'x'\n",
        "object X: TSampleComponent\nend\nend\n",
        "object X: TSampleComponent\nend\nobject Y: QObject\nend\n",
    };
    for (const char *text : texts)
        EXPECT_EQ(TQvrLibCmmFuncoes::StringToComponent(QString::fromLatin1(text)), nullptr) << text;
    // A plain QObject is read without the test registering anything.
    std::unique_ptr<QObject> plain(TQvrLibCmmFuncoes::StringToComponent(QStringLiteral("object Y: QObject\nend\n")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->objectName(), QStringLiteral("Y"));
}

#include "QvrObjectTextTest.moc"

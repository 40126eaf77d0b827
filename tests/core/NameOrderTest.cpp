/*
 * Tests NameOrder::sort, which sorts a list of names in place. Digits compare as numbers, case is
 * ignored, accented letters sort beside their base letter, and names that compare equal keep their
 * input order. The same order is expected in the C, POSIX, German and system locales.
 */
#include "NameOrder.h"

#include <gtest/gtest.h>

namespace {

// Takes the list by value, so each call sorts its own copy and the caller's list stays shuffled.
QStringList sorted(QStringList names, const QLocale &locale)
{
    NameOrder::sort(names, locale);
    return names;
}

} // namespace

// Qt's own collator for C ignores the numeric and case settings; LANG unset and C.UTF-8 both
// give the C locale, so this is the order most test machines and many services see.
TEST(NameOrder, NumericAndCaseInsensitiveInEveryLocale)
{
    // "file 2" before "File 9" before "file 10" shows both the numeric comparison and case being
    // ignored.
    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("Beta"),
                               QStringLiteral("file 2"), QStringLiteral("File 9"),
                               QStringLiteral("file 10"), QStringLiteral("zed")};
    const QStringList shuffled{QStringLiteral("file 10"), QStringLiteral("zed"),
                               QStringLiteral("File 9"), QStringLiteral("Beta"),
                               QStringLiteral("file 2"), QStringLiteral("alpha")};
    for (const QLocale &locale : {QLocale::c(), QLocale(QStringLiteral("POSIX")),
                                  QLocale(QStringLiteral("de_DE")), QLocale::system()}) {
        EXPECT_EQ(sorted(shuffled, locale), expected) << locale.name().toStdString();
    }
}

TEST(NameOrder, EqualNamesKeepTheirOrder)
{
    const QStringList names{QStringLiteral("show"), QStringLiteral("Show"), QStringLiteral("SHOW"),
                            QStringLiteral("a")};
    // show, Show and SHOW compare equal, so they keep their input order after a.
    EXPECT_EQ(sorted(names, QLocale::c()),
              (QStringList{QStringLiteral("a"), QStringLiteral("show"), QStringLiteral("Show"),
                           QStringLiteral("SHOW")}));
}

TEST(NameOrder, AccentsSortNextToTheirLetter)
{
    // É sorts among the Es, between Dog and Fox, not after Zed.
    EXPECT_EQ(sorted({QStringLiteral("Zed"), QStringLiteral("\u00c9mile"), QStringLiteral("Fox"),
                      QStringLiteral("Dog")},
                     QLocale::c()),
              (QStringList{QStringLiteral("Dog"), QStringLiteral("\u00c9mile"), QStringLiteral("Fox"),
                           QStringLiteral("Zed")}));
}

/*
 * Checks the search over the user list: filterUsers must keep those whose name or e-mail contains
 * the query, ignoring case and leaving the order as it was.
 */
#include "features/users/presentation/cubits/user_list_cubit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UserListSearch, KeepsNameOrEmailMatchesInAnyCaseAndInOrder)
{
    const QList<UserModel> users{
        {.id = u"1"_s,
         .name = u"Erika Muster"_s,
         .email = u"erika@firma.test"_s,
         .created = {},
         .updated = {}},
        {.id = u"2"_s, .name = u"Max Weber"_s, .email = u"MAX@FIRMA.TEST"_s, .created = {}, .updated = {}},
        {.id = u"3"_s, .name = u"Jörg Öz"_s, .email = u"joerg@bau.test"_s, .created = {}, .updated = {}},
        {.id = u"4"_s, .name = u"Anna Muster "_s, .email = u"anna@bau.test"_s, .created = {}, .updated = {}},
    };
    // A lone blank finds everyone because each of the four names contains one, and "öz" finds
    // "Öz", so case is ignored beyond ASCII too. "muster " finds only user 4, whose name ends in a
    // blank.
    const struct {
        QString query;
        QStringList ids;
    } cases[] = {
        {u""_s, {"1", "2", "3", "4"}},
        {u"MUSTER"_s, {"1", "4"}},
        {u"firma"_s, {"1", "2"}},
        {u"max@"_s, {"2"}},
        {u"öz"_s, {"3"}},
        {u"muster "_s, {"4"}}, // the blank is part of the query
        {u" "_s, {"1", "2", "3", "4"}},
        {u"nobody"_s, {}},
    };
    for (const auto &c : cases) {
        QStringList ids;
        for (const auto &user : filterUsers(users, c.query))
            ids.append(user.id);
        EXPECT_EQ(ids, c.ids) << c.query.toStdString();
    }
}

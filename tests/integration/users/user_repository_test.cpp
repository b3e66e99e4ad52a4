/*
 * Runs the user repository and the form and list cubits against a running test server and checks
 * both what is sent and what comes back. Where request bodies matter, the client talks to a
 * recording proxy, while records are planted and read back through the server object itself. The
 * cubit tests collect the state on CubitBase::changed and, where the order matters, compare the
 * complete sequence, because a final state alone would hide a missing or extra step. Several tests
 * share one server, so names and addresses carry unique tags and lists are narrowed to a tag or an
 * id.
 */
#include "core/state/launch.h"
#include "features/users/data/repositories/user_repository.h"
#include "features/users/presentation/cubits/user_form_cubit.h"
#include "features/users/presentation/cubits/user_list_cubit.h"
#include "support/recording_proxy.h"
#include "support/signed_in_client.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace Qt::StringLiterals;

namespace
{

QJsonObject bodyOf(const RecordedRequest &request)
{
    // An empty or malformed body parses to a null document, whose object() is empty, so a bad
    // request fails the comparison instead of crashing the test.
    return QJsonDocument::fromJson(request.body).object();
}

QList<RecordedRequest> requestsTo(const RecordingProxy &proxy, const QByteArray &method,
                                  const QByteArray &pathStart)
{
    // The proxy's order is kept, so at(0) is the earlier of two creates. The path is matched by
    // its start, which lets a record id or a query follow it.
    QList<RecordedRequest> found;
    for (const auto &request : proxy.requests())
        if (request.method == method && request.path.startsWith(pathStart))
            found.append(request);
    return found;
}

QString kind(const UserListState &state)
{
    // index() selects the name, so this list must follow the order of the alternatives in
    // UserListState. A fifth alternative needs a fifth name here, or the lookup reads past the
    // array.
    static const char *names[] = {"Initial", "Loading", "Loaded", "Error"};
    return QString::fromLatin1(names[state.index()]);
}

void follow(UserListCubit &cubit, QStringList &seen)
{
    // The cubit is also the context object, so the connection ends with it. The list is captured
    // by reference and has to stay alive as long as the cubit can still emit.
    QObject::connect(&cubit, &CubitBase::changed, &cubit,
                     [&cubit, &seen] { seen.append(kind(cubit.state())); });
}

QStringList idsOf(const QList<UserModel> &users)
{
    // Order is kept on purpose: comparing the result with a fixed list also checks the sorting.
    QStringList ids;
    for (const auto &user : users)
        ids.append(user.id);
    return ids;
}

} // namespace

TEST(UserRepository, CreateSendsTheFormKeysAndOneFreshPasswordPair)
{
    auto &server = TestServer::shared();
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient admin(u"admin"_s, server, proxy.url());
    UserRepository repository(*admin);

    const UserFormValues first{.name = u"Erika Muster"_s,
                               .email = QString(unique(u"new"_s) + u"@brantel.test"_s),
                               .role = u"worker"_s};
    const UserFormValues second{.name = u"Max Muster"_s,
                                .email = QString(unique(u"new"_s) + u"@brantel.test"_s),
                                .role = u"dispatcher"_s};
    // One create could not show that the password is fresh, so two different forms are saved.
    // Awaiting them one after the other fixes their order in the proxy's record.
    const auto created = await(repository.create(userFormBody(first)));
    await(repository.create(userFormBody(second)));

    const auto creates = requestsTo(proxy, "POST", "/api/collections/users/records");
    ASSERT_EQ(creates.size(), 2);
    QStringList passwords;
    for (const auto &request : creates) {
        const auto body = bodyOf(request);
        // QJsonObject returns its keys sorted, so the order in which the body was filled does not
        // matter. Comparing the whole list also catches a key that should not be sent.
        EXPECT_EQ(QStringList(body.keys()),
                  (QStringList{"email", "name", "password", "passwordConfirm", "role"}));
        const auto password = body.value(u"password"_s).toString();
        EXPECT_EQ(body.value(u"passwordConfirm"_s).toString(), password);
        // \A and \z bind the pattern to the entire text; $ would also accept a trailing line
        // break.
        EXPECT_TRUE(QRegularExpression(u"\\A[A-Za-z0-9]{32}\\z"_s).match(password).hasMatch())
            << password.toStdString();
        passwords.append(password);
    }
    EXPECT_NE(passwords.at(0), passwords.at(1));
    EXPECT_EQ(bodyOf(creates.at(0)).value(u"name"_s), first.name);

    // The model is the record as stored.
    const auto stored = UserModel::fromRecord(pb::RecordModel(server.getRecord(u"users"_s, created.id)));
    // Read from the server directly, so a repository that merely echoed the form values would be
    // found out.
    EXPECT_EQ(stored.name, u"Erika Muster"_s);
    EXPECT_EQ(stored.email, first.email);
    EXPECT_EQ(stored.role, UserRole::worker);
    EXPECT_EQ(created.role, UserRole::worker);
    EXPECT_EQ(created.email, first.email);
    EXPECT_TRUE(created.created.isValid());
}

TEST(UserRepository, ListReadsRolesLeniently)
{
    // the server refuses such roles now; records stored before it did are planted in its database,
    // on a server of its own (a write from outside breaks the transactions running in the server)
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    const auto tag = unique(u"Zz"_s);
    // created in reverse order: the list must come sorted by name
    const auto unknown = server.createUser(u"driver"_s, tag + u" c"_s);
    const auto none = server.createUser(u"driver"_s, tag + u" b"_s);
    const auto admin = server.createUser(u"admin"_s, tag + u" a"_s);
    QProcess sqlite;
    // The server has the same database file open, so the tool waits up to 10 s for its lock. The
    // test waits 15 s for the tool, which lets sqlite3 report a lock error itself before the test
    // gives up.
    sqlite.start(
        u"sqlite3"_s,
        {u"-cmd"_s, u".timeout 10000"_s, server.dataDir() + u"/data.db"_s,
         u"UPDATE users SET role = 'Admin' WHERE id = '%1'; UPDATE users SET role = '' WHERE id = '%2';"_s
             .arg(unknown.id, none.id)});
    // Also false when the program could not be started, so a missing sqlite3 stops the test here
    // and not at a puzzling role below.
    ASSERT_TRUE(sqlite.waitForFinished(15000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    SignedInClient reader(u"driver"_s, server);
    const auto users = await(UserRepository(*reader).getAll());

    QList<UserModel> mine;
    for (const auto &user : users)
        if (user.name.startsWith(tag))
            mine.append(user);
    // The name suffixes a, b, c give admin, none, unknown, the reverse of the order in which they
    // were created.
    ASSERT_EQ(idsOf(mine), (QStringList{admin.id, none.id, unknown.id}));
    EXPECT_EQ(mine.at(0).role, UserRole::admin);
    // Both the empty role and 'Admin' with a capital letter fall back to driver: roles are matched
    // by exact case, and an unknown one does not make an administrator.
    EXPECT_EQ(mine.at(1).role, UserRole::driver);
    EXPECT_EQ(mine.at(2).role, UserRole::driver);
    for (qsizetype i = 1; i < users.size(); ++i)
        EXPECT_LE(users.at(i - 1).name, users.at(i).name);
}

TEST(UserRepository, UpdateSendsOnlyTheGivenKeys)
{
    auto &server = TestServer::shared();
    const auto target = server.createUser(u"driver"_s);
    RecordingProxy proxy(QUrl(server.url()));
    SignedInClient admin(u"admin"_s, server, proxy.url());

    const auto updated =
        await(UserRepository(*admin).update(target.id, QJsonObject{{u"role"_s, u"worker"_s}}));
    const auto patches = requestsTo(proxy, "PATCH", "/api/collections/users/records/");
    ASSERT_EQ(patches.size(), 1);
    // Comparing the whole object shows that no name, email or password travels with a change of
    // role.
    EXPECT_EQ(bodyOf(patches.at(0)), (QJsonObject{{u"role"_s, u"worker"_s}}));
    EXPECT_EQ(updated.role, UserRole::worker);
    EXPECT_EQ(updated.name, target.name);
    EXPECT_EQ(updated.email, target.email);
}

TEST(UserFormCubit, DispatcherCreateIsRefusedWithTheServersMessage)
{
    SignedInClient dispatcher(u"dispatcher"_s);
    auto repository = std::make_shared<UserRepository>(*dispatcher);
    const UserFormValues data{.name = u"Nicht erlaubt"_s,
                              .email = QString(unique(u"no"_s) + u"@brantel.test"_s),
                              .role = u"admin"_s};

    // The repository is called once without the cubit to learn the exact text of the refusal. The
    // cubit must then show that same text, so the test does not depend on the server's wording.
    QString direct;
    try {
        await(repository->create(userFormBody(data)));
    } catch (const pb::ClientException &error) {
        direct = QString::fromUtf8(error.what());
    }
    ASSERT_FALSE(direct.isEmpty()) << "the server took a dispatcher's new user";

    auto cubit = std::make_shared<UserFormCubit>(repository);
    QList<UserFormState> seen;
    QObject::connect(cubit.get(), &CubitBase::changed, cubit.get(), [&] { seen.append(cubit->state()); });
    await(cubit->createUser(data));
    EXPECT_EQ(seen, (QList<UserFormState>{UserFormLoading{}, UserFormError{direct}}));
    // The prefix accepts any 4xx status but not 0 or 5xx, so a lost connection or a server fault
    // does not pass as a refusal.
    EXPECT_TRUE(direct.contains(u"statusCode: 4"_s)) << direct.toStdString();

    // an admin's save of the same data succeeds
    SignedInClient admin(u"admin"_s);
    auto adminCubit = std::make_shared<UserFormCubit>(std::make_shared<UserRepository>(*admin));
    await(adminCubit->createUser(data));
    EXPECT_EQ(adminCubit->state(), UserFormState{UserFormSuccess{}});
}

TEST(UserFormCubit, UpdateOfAnotherUserSucceedsAndAnUnknownIdFails)
{
    auto &server = TestServer::shared();
    const auto target = server.createUser(u"worker"_s);
    SignedInClient admin(u"admin"_s);
    auto cubit = std::make_shared<UserFormCubit>(std::make_shared<UserRepository>(*admin));

    await(
        cubit->updateUser(target.id, {.name = u"Neuer Name"_s, .email = target.email, .role = target.role}));
    EXPECT_EQ(cubit->state(), UserFormState{UserFormSuccess{}});
    EXPECT_EQ(UserModel::fromRecord(pb::RecordModel(server.getRecord(u"users"_s, target.id))).name,
              u"Neuer Name"_s);

    await(
        cubit->updateUser(u"nosuchuser0000"_s, {.name = u"x"_s, .email = target.email, .role = target.role}));
    // The pointer leads into the cubit's own state, so it is read before another step can replace
    // that state.
    const auto *error = std::get_if<UserFormError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"statusCode: 404"_s)) << error->message.toStdString();
}

TEST(UserListCubit, DeleteReloadsAndAFailedDeleteLoadsNothing)
{
    auto &server = TestServer::shared();
    const auto doomed = server.createUser(u"worker"_s);
    SignedInClient admin(u"admin"_s);
    auto cubit = std::make_shared<UserListCubit>(std::make_shared<UserRepository>(*admin));
    QStringList seen;
    follow(*cubit, seen);

    await(cubit->loadUsers());
    ASSERT_EQ(seen, (QStringList{"Loading", "Loaded"}));
    EXPECT_TRUE(idsOf(std::get<UserListLoaded>(cubit->state()).users).contains(doomed.id));

    // Emptied so that the next comparison sees the delete's states alone. The single Loading and
    // Loaded pair is the reload after it.
    seen.clear();
    await(cubit->deleteUser(doomed.id));
    EXPECT_EQ(seen, (QStringList{"Loading", "Loaded"}));
    EXPECT_FALSE(idsOf(std::get<UserListLoaded>(cubit->state()).users).contains(doomed.id));

    // the server refuses an admin deleting their own account
    seen.clear();
    await(cubit->deleteUser(admin.user.id));
    // No Loading comes before the error, which shows that the list was not fetched again.
    EXPECT_EQ(seen, (QStringList{"Error"}));
    EXPECT_TRUE(std::get<UserListError>(cubit->state()).message.startsWith(u"ClientException: {url: "_s));
}

TEST(UserListCubit, LoadFailureShowsTheClientsTextAndAClosedCubitStaysQuiet)
{
    auto store = std::make_shared<pb::AuthStore>();
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // without any HTTP answer, which the client reports as status 0.
    pb::PbClient unreachable(QUrl(u"http://127.0.0.1:1"_s), store);
    auto cubit = std::make_shared<UserListCubit>(std::make_shared<UserRepository>(unreachable));
    await(cubit->loadUsers());
    const auto *error = std::get_if<UserListError>(&cubit->state());
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->message.contains(u"statusCode: 0"_s)) << error->message.toStdString();

    SignedInClient admin(u"admin"_s);
    auto closing = std::make_shared<UserListCubit>(std::make_shared<UserRepository>(*admin));
    QStringList seen;
    follow(*closing, seen);
    // The coroutine runs up to its first wait inside this call, so Loading is already in the list
    // before close(). Loaded would come later and must not be emitted any more.
    auto task = closing->loadUsers();
    closing->close();
    closing.reset(); // the page is gone; the request holds its own reference
    await(std::move(task));
    EXPECT_EQ(seen, (QStringList{"Loading"}));
}

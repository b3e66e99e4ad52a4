// The scale client: the reply parser, the conversion to tonnes, and the exchange against a fake
// scale on loopback (real TCP).
#include "core/services/scale_service.h"
#include "support/fake_scale.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::FakeScale;

namespace
{

// At 17 significant digits two different doubles print differently. With the stream's default of
// 6, a failed comparison could show two equal-looking readings.
std::string describe(const ScaleReading &r)
{
    std::ostringstream out;
    out.precision(17);
    out << "{gross " << r.gross << ", tare " << r.tare << ", net " << r.net << ", unit "
        << r.unit.toStdString() << ", stable " << r.isStable << ", status " << r.status.toStdString()
        << ", raw " << r.rawResponse.toStdString() << "}";
    return out.str();
}

// A reply text, or the message of the failure.
struct Outcome {
    // Decides what text holds: the reply when true, the exception's message when false.
    bool ok = false;
    QString text;
    // Not part of the comparison below, so table rows can leave it out. The time limit test checks
    // it separately.
    std::string what = {}; // of the exception
};

// Long replies shortened, so that a failure stays readable.
std::string describe(const Outcome &outcome)
{
    // Up to 120 characters are shown whole. Beyond that the text is cut to its first 50 and last
    // 20 characters with the length between them, so a reply of 4096 characters still shows
    // whether it ends with the closing character.
    const QString text = outcome.text.size() <= 120
                             ? outcome.text
                             : outcome.text.left(50) + u" … ("_s + QString::number(outcome.text.size()) +
                                   u" characters) … "_s + outcome.text.right(20);
    // The time limit test compares this text word for word, so changing the prefixes breaks it.
    return (outcome.ok ? "reply: " : "fails: ") + text.toStdString();
}

bool operator==(const Outcome &a, const Outcome &b)
{
    return a.ok == b.ok && a.text == b.text;
}

// The host is taken by value because the coroutine's frame must own it while the read is
// suspended. A reference could outlive the caller's string. Only ScaleException becomes an
// outcome, so an exception of another type is not turned into an expected failure.
QCoro::Task<Outcome> attemptRead(QString host, int port, std::chrono::milliseconds limit)
{
    try {
        const QString reply = co_await ScaleTransport::readResponse(std::move(host), port, {}, limit);
        co_return Outcome{true, reply};
    } catch (const ScaleException &error) {
        co_return Outcome{false, error.message(), error.what()};
    }
}

// (Through a coroutine that catches: a failing task given to QCoro::waitFor never ends the loop.)
Outcome readFrom(const QString &host, int port,
                 std::chrono::milliseconds limit = ScaleTransport::replyTimeout)
{
    // Makes the asynchronous read look like a plain call. Without a limit argument the client's
    // regular one applies.
    return testsupport::await(attemptRead(host, port, limit));
}

// A port on loopback that nobody listens on.
int unusedPort()
{
    // Port 0 lets the system pick a free port. The server is destroyed on return and stops
    // listening, which is what makes a later connection to that port fail.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Seven fields between the angle brackets: the status first, gross third, tare fourth, and net
// fifth with its unit attached. The reading has no member for the second field or for the last
// two.
const QString sample = u"<0000 01 12,34 2,34 10,00t 0 0>"_s;

// --- parser ---------------------------------------------------------------------------------

struct ParseCase {
    // Exactly one of reading and error is meant to be filled in: a row with a reading expects
    // success, a row without one expects an exception with that message.
    const char *name;
    QString reply;
    std::optional<ScaleReading> reading; // expected reading, or
    QString error;                       // expected message
};

// Successes come first in the table, then failures. The messages are compared in full because they
// quote the part of the reply that could not be used.
TEST(ScaleParser, RepliesAndTheirReadingsOrMessages)
{
    // 400 digits are far beyond the largest double, about 1.8e308. The text has the right form for
    // a net weight, so it gets past the form check and fails only when converted.
    const QString manyDigits = QString(400, u'1');
    // The framed text is split at white space. The status is cut to four characters, and the
    // reading is stable only if that leaves "0000": "00001" is stable, "00" is not. Net is read
    // first, then gross, then tare, so with several bad fields the message names the earliest in
    // that order. Net is stricter than the others: it needs its unit attached and allows no
    // exponent, while a gross of 1.2e1 is read as 12. "10 kg" splits in two, leaving "10" without
    // a unit in the net field.
    const ParseCase cases[] = {
        {"comma decimals in tonnes",
         sample,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, true, u"0000"_s, sample},
         {}},
        {"white space around the frame is trimmed",
         u"  \t<0000 01 12,34 2,34 10,00t 0 0>\r\n"_s,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, true, u"0000"_s, sample},
         {}},
        {"point decimals, kilograms, long status cut to 4",
         u"<00001 01 12340.5 2340 10000.5kg 0 0>"_s,
         ScaleReading{12340.5, 2340, 10000.5, u"kg"_s, true, u"0000"_s,
                      u"<00001 01 12340.5 2340 10000.5kg 0 0>"_s},
         {}},
        {"error status is not stable",
         u"<0010 01 12,34 2,34 10,00t 0 0>"_s,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, false, u"0010"_s, u"<0010 01 12,34 2,34 10,00t 0 0>"_s},
         {}},
        {"short status is kept as it is",
         u"<00 01 12,34 2,34 10,00t 0 0>"_s,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, false, u"00"_s, u"<00 01 12,34 2,34 10,00t 0 0>"_s},
         {}},
        {"tabs, line ends and runs of blanks separate; fields after the seventh are ignored",
         u"<0000\t01\n12,34   2,34 10,00t 0 0 x y>"_s,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, true, u"0000"_s,
                      u"<0000\t01\n12,34   2,34 10,00t 0 0 x y>"_s},
         {}},
        {"exponent, negative net, unit in capitals",
         u"<0000 01 1.2e1 0 -5,5KG 0 0>"_s,
         ScaleReading{12, 0, -5.5, u"KG"_s, true, u"0000"_s, u"<0000 01 1.2e1 0 -5,5KG 0 0>"_s},
         {}},
        {"gross 0 still gives a reading",
         u"<0000 01 0 0 0t 0 0>"_s,
         ScaleReading{0, 0, 0, u"t"_s, true, u"0000"_s, u"<0000 01 0 0 0t 0 0>"_s},
         {}},
        {"text after the frame stays in the raw reply only",
         u"<0000 01 12,34 2,34 10,00t 0 0> 99 99"_s,
         ScaleReading{12.34, 2.34, 10.0, u"t"_s, true, u"0000"_s, u"<0000 01 12,34 2,34 10,00t 0 0> 99 99"_s},
         {}},

        {"empty reply", u"  \r\n"_s, std::nullopt, u"Ungültige Antwort von Waage: "_s},
        {"no frame", u" 0000 01 12,34 2,34 10,00t 0 0 "_s, std::nullopt,
         u"Ungültige Antwort von Waage: 0000 01 12,34 2,34 10,00t 0 0"_s},
        {"no closing character", u"<0000 01 12,34 2,34 10,00t 0 0\r\n"_s, std::nullopt,
         u"Ungültige Antwort von Waage: <0000 01 12,34 2,34 10,00t 0 0"_s},
        {"closing before opening", u">0000 01 12,34 2,34 10,00t 0 0<"_s, std::nullopt,
         u"Ungültige Antwort von Waage: >0000 01 12,34 2,34 10,00t 0 0<"_s},
        {"six fields", u"<0000 01 12,34 2,34 10,00t 0>"_s, std::nullopt,
         u"Unerwartetes Antwortformat (6 Felder): 0000 01 12,34 2,34 10,00t 0"_s},
        {"the message shows the framed text untrimmed", u"< 0000  01 >"_s, std::nullopt,
         u"Unerwartetes Antwortformat (2 Felder):  0000  01 "_s},
        {"blank between net and unit shifts the fields", u"<0000 01 12,34 2,34 10 kg 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: 10"_s},
        {"net without unit", u"<0000 01 12,34 2,34 10,00 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: 10,00"_s},
        {"net with two separators", u"<0000 01 12,34 2,34 1,0,0t 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: 1,0,0t"_s},
        {"net with an exponent", u"<0000 01 12,34 2,34 1e5t 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: 1e5t"_s},
        {"net digits must be ASCII", u"<0000 01 12,34 2,34 １０t 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: １０t"_s},
        {"net unit must be ASCII letters", u"<0000 01 12,34 2,34 10ä 0 0>"_s, std::nullopt,
         u"Nettogewicht konnte nicht gelesen werden: 10ä"_s},
        {"net too large to be finite", u"<0000 01 12,34 2,34 "_s + manyDigits + u",5t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: "_s + manyDigits + u",5"_s},
        {"net is read before gross", u"<0000 01 abc 2,34 "_s + manyDigits + u"t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: "_s + manyDigits},
        {"gross not a number", u"<0000 01 abc 2,34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: abc"_s},
        {"gross with two separators", u"<0000 01 1,2,3 2,34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: 1,2,3"_s},
        {"gross overflows", u"<0000 01 1e999 2,34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: 1e999"_s},
        {"gross not finite", u"<0000 01 inf 2,34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: inf"_s},
        {"gross not a number value", u"<0000 01 NaN 2,34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: NaN"_s},
        {"gross is read before tare", u"<0000 01 a b 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: a"_s},
        {"tare not a number", u"<0000 01 12,34 2;34 10,00t 0 0>"_s, std::nullopt,
         u"Ungültiger Gewichtswert: 2;34"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const ScaleReading reading = ScaleService::parseResponse(c.reply);
            // When a failure was expected but a reading came, the test ends here, because the next
            // line would dereference an empty optional.
            ASSERT_TRUE(c.reading) << "expected failure " << c.error.toStdString() << ", got "
                                   << describe(reading);
            // Comparing inside EXPECT_TRUE leaves the output to describe, which prints each field
            // of both readings.
            EXPECT_TRUE(reading == *c.reading) << describe(reading) << "\nexpected " << describe(*c.reading);
        } catch (const ScaleException &error) {
            // Reached when parsing threw. For a row with a reading this reports the unexpected
            // message; otherwise the line below compares the exact text, converted so that the
            // test output shows it readably.
            EXPECT_FALSE(c.reading) << "failed with " << error.message().toStdString();
            EXPECT_EQ(error.message().toStdString(), c.error.toStdString());
        }
    }
}

// --- conversion to tonnes --------------------------------------------------------------------

struct TonsCase {
    // Works like the parser's rows: either tons or error is filled in.
    const char *name;
    ScaleReading reading;
    std::optional<double> tons;
    QString error;
};

// Sets both the flag and the status, since the conversion demands both. Tare and net stay 0 and
// the raw reply stays empty, because the expected tonnes follow from gross and unit alone.
ScaleReading stable(double gross, const QString &unit)
{
    return {gross, 0, 0, unit, true, u"0000"_s, {}};
}

TEST(ScaleReadingTons, GrossWeightInTonnesOrWhyNot)
{
    // Named once because several rows share these texts: one covers each kind of unstable reading,
    // the other each unusable weight.
    const QString stability = u"Die Waage ist nicht stabil oder meldet einen Fehler. Bitte erneut wiegen."_s;
    const QString notPositive = u"Die Waage liefert kein gültiges Fahrzeuggewicht größer als 0."_s;
    // Kilograms are divided by 1000 and grams by a million, so 12340 kg and 12340000 g both give
    // 12.34. Case and outer blanks of the unit do not matter for the match, but the message
    // repeats the unit as received, as in " Lb ". The flag and the status 0000 must both be
    // present; either alone is refused. Infinity is greater than 0, and comparisons with NaN are
    // false, so a test for weights of 0 or less would let both through. These rows demand that
    // they are refused too.
    const TonsCase cases[] = {
        {"tonnes", stable(12.34, u"t"_s), 12.34, {}},
        {"kilograms", stable(12340, u"kg"_s), 12.34, {}},
        {"kilograms in capitals", stable(12340, u"KG"_s), 12.34, {}},
        {"tonnes in capitals", stable(12.34, u"T"_s), 12.34, {}},
        {"grams", stable(12340000, u"g"_s), 12.34, {}},
        {"unit with blanks around it", stable(12340, u" kg "_s), 12.34, {}},
        {"pounds", stable(12.34, u"lb"_s), std::nullopt, u"Unbekannte Gewichtseinheit: lb"_s},
        {"unknown unit named as received", stable(12.34, u" Lb "_s), std::nullopt,
         u"Unbekannte Gewichtseinheit:  Lb "_s},
        {"no unit", stable(12.34, {}), std::nullopt, u"Unbekannte Gewichtseinheit: "_s},
        {"gross 0", stable(0, u"t"_s), std::nullopt, notPositive},
        {"negative gross", stable(-1, u"kg"_s), std::nullopt, notPositive},
        {"infinite gross", stable(std::numeric_limits<double>::infinity(), u"t"_s), std::nullopt,
         notPositive},
        {"not a number", stable(std::nan(""), u"t"_s), std::nullopt, notPositive},
        {"error status", {12.34, 0, 0, u"t"_s, false, u"0010"_s, {}}, std::nullopt, stability},
        {"stable flag without status 0000",
         {12.34, 0, 0, u"t"_s, true, u"0010"_s, {}},
         std::nullopt,
         stability},
        {"status 0000 without the stable flag",
         {12.34, 0, 0, u"t"_s, false, u"0000"_s, {}},
         std::nullopt,
         stability},
        {"stability is checked before the unit",
         {12.34, 0, 0, u"lb"_s, false, u"0010"_s, {}},
         std::nullopt,
         stability},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The weight is checked on conversion and not while parsing: a gross of 0 parses into
            // a reading and fails only here.
            const double tons = c.reading.grossTons();
            ASSERT_TRUE(c.tons) << "expected failure " << c.error.toStdString() << ", got " << tons;
            // Allows a difference of a few units in the last place, since scaling by powers of ten
            // need not be exact in binary.
            EXPECT_DOUBLE_EQ(tons, *c.tons);
        } catch (const ScaleFormatError &error) {
            EXPECT_FALSE(c.tons) << "failed with " << error.message().toStdString();
            EXPECT_EQ(error.message().toStdString(), c.error.toStdString());
            // what() must carry the same text in UTF-8 as message(), for callers that only know
            // std::exception.
            EXPECT_EQ(std::string(error.what()), c.error.toStdString());
        }
    }
}

TEST(ScaleReadingTons, ParsedRepliesConvert)
{
    // Whole replies as the scale sends them, through the parser into tonnes.
    EXPECT_DOUBLE_EQ(ScaleService::parseResponse(sample).grossTons(), 12.34);
    EXPECT_DOUBLE_EQ(ScaleService::parseResponse(u"<0000 01 12340 2340 10000kg 0 0>"_s).grossTons(), 12.34);
    // Combines two tolerances: the five-digit status is cut to 0000 and so counts as stable, and
    // the unit in capitals is recognised.
    EXPECT_DOUBLE_EQ(ScaleService::parseResponse(u"<00001 01 12340 2340 10000KG 0 0>"_s).grossTons(), 12.34);
}

// --- the exchange ------------------------------------------------------------------------------

struct ExchangeCase {
    // One scripted exchange: what the fake scale sends, and what the client should make of it.
    const char *name;
    FakeScale::Script script;
    // The time limit test leaves this empty and does not read it, since all its rows end with the
    // same message.
    Outcome expected;
};

TEST(ScaleTransport, RepliesAsTheScaleSendsThem)
{
    // The transport's own message. The parser's reads "von Waage:" followed by the reply, so the
    // wording tells which of the two layers refused.
    const QString invalid = u"Ungültige Antwort von der Waage"_s;
    // 4095 characters plus the closing one make exactly 4096, the longest reply that is accepted.
    const QByteArray framedLimit = QByteArray(4095, 'x') + '>';
    // A read ends with the chunk that brings the closing character and returns all of that chunk;
    // later ones are ignored, even an invalid byte. A peer that closes also ends the read
    // successfully, with whatever came, even nothing, leaving the judgement to the parser.
    // Characters split between chunks must be joined before decoding, and a half character left at
    // the end is an error. The limit counts characters, not bytes: 4095 times ü takes 8190 bytes
    // and passes, while 4000 and then 97 characters add up to 4097 and fail.
    const ExchangeCase cases[] = {
        {"one chunk: everything that came with the frame end",
         FakeScale::reply(sample + u"\r\n"_s),
         {true, sample + u"\r\n"_s}},
        {"frame over several chunks",
         FakeScale::replyInChunks({"<0000 01 12,3", "4 2,34 10,00t", " 0 0>"}, 10),
         {true, sample}},
        {"what follows the frame end is ignored",
         FakeScale::replyInChunks({"<a>", "\xff", "more>"}, 20),
         {true, u"<a>"_s}},
        {"peer closes at once", FakeScale::closeAtOnce(), {true, {}}},
        {"peer closes after part of a reply",
         FakeScale::Script{.chunks = {"<0000 01"}, .closeWhenSent = true},
         {true, u"<0000 01"_s}},
        {"peer sends the frame end and closes",
         FakeScale::Script{.chunks = {"<a>"}, .closeWhenSent = true},
         {true, u"<a>"_s}},

        // TCP may split a character anywhere.
        {"two-byte character split", FakeScale::replyInChunks({"<Gew\xc3", "\xbc>"}), {true, u"<Gewü>"_s}},
        {"three-byte character split after one byte",
         FakeScale::replyInChunks({"<\xe2", "\x82\xac>"}),
         {true, u"<€>"_s}},
        {"three-byte character split after two bytes",
         FakeScale::replyInChunks({"<\xe2\x82", "\xac>"}),
         {true, u"<€>"_s}},
        {"four-byte character over three chunks",
         FakeScale::replyInChunks({"<\xf0\x9f", "\x98", "\x80>"}),
         {true, u"<\U0001F600>"_s}},

        {"invalid byte", FakeScale::raw("<0000 \xff>"), {false, invalid}},
        {"lone continuation byte", FakeScale::raw("<\x80>"), {false, invalid}},
        {"overlong encoding", FakeScale::raw("<\xc0\xbe>"), {false, invalid}},
        {"encoded surrogate", FakeScale::raw("<\xed\xa0\x80>"), {false, invalid}},
        {"split sequence continued wrongly", FakeScale::replyInChunks({"<\xc3", "(>"}), {false, invalid}},
        {"incomplete character when the peer closes",
         FakeScale::Script{.chunks = {"<0000 \xc3"}, .closeWhenSent = true},
         {false, invalid}},

        {"4096 characters are accepted",
         FakeScale::raw(framedLimit),
         {true, QString::fromLatin1(framedLimit)}},
        {"4096 characters count characters, not bytes",
         FakeScale::reply(QString(4095, u'ü') + u'>'),
         {true, QString(4095, u'ü') + u'>'}},
        {"4097 characters fail even with the frame end",
         FakeScale::raw(QByteArray(4096, 'x') + '>'),
         {false, invalid}},
        {"5000 characters without the frame end", FakeScale::characters(5000), {false, invalid}},
        {"the limit counts over chunks",
         FakeScale::replyInChunks({QByteArray(4000, 'x'), QByteArray(97, 'x')}),
         {false, invalid}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a fake scale of its own, so the connection counts below belong to this row
        // alone.
        FakeScale scale(c.script);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = readFrom(scale.host(), scale.port());
        EXPECT_TRUE(outcome == c.expected) << describe(outcome) << "\nexpected " << describe(c.expected);
        // No limit was passed, so the regular three seconds apply. Staying under two shows that
        // the reply, its fault or the closing peer ended the read.
        EXPECT_LT(clock.elapsed(), 2000) << "the outcome must not wait for the time limit";
        // A failed read must not be retried behind the caller's back.
        EXPECT_EQ(scale.connectionCount(), 1);
        // The client closes at once, on success and failure alike.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scale.openConnections() == 0; }, 1000))
            << "the client left its connection open";
    }
}

TEST(ScaleTransport, SendsExactlyTheRequestLine)
{
    // Without a script the fake scale answers with a complete reply, so the read succeeds and the
    // request can be examined.
    FakeScale scale;
    const Outcome first = readFrom(scale.host(), scale.port());
    EXPECT_TRUE(first.ok) << describe(first);
    // The request is compared byte for byte, line end included.
    EXPECT_EQ(scale.received(), QByteArray("<RN>\r\n"));

    // The outcome is dropped because only the bytes sent matter here. received() gathers them over
    // all connections, so the second request appears behind the first.
    readFrom(scale.host(), scale.port());
    EXPECT_EQ(scale.received(), QByteArray("<RN>\r\n<RN>\r\n"))
        << "each read has a connection and a request of its own";
    EXPECT_EQ(scale.connectionCount(), 2);
}

TEST(ScaleTransport, GivesUpThreeSecondsAfterTheRequest)
{
    // Pins the real limit without waiting for it. The rows below then use a shorter one.
    EXPECT_EQ(ScaleTransport::replyTimeout, std::chrono::seconds(3));
    // the same limit, shortened, so that the test waits on the limit and not on the clock
    const auto limit = std::chrono::milliseconds(400);
    // Silence and an unfinished frame must end alike: text that already arrived does not turn the
    // timeout into a reply.
    const ExchangeCase cases[] = {
        {"silent scale", FakeScale::silent(), {}},
        {"text without frame end, connection kept open", FakeScale::reply(u"<0000 01 12,34"_s), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeScale scale(c.script);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = readFrom(scale.host(), scale.port(), limit);
        // Comparing the description checks the failure flag and the message in one go.
        EXPECT_EQ(describe(outcome), "fails: Zeitüberschreitung bei der Verbindung zur Waage");
        // Checked on its own because neither the description nor the comparison of outcomes
        // includes it.
        EXPECT_EQ(outcome.what, "Zeitüberschreitung bei der Verbindung zur Waage");
        // The 50 ms of slack allow for a timer that fires slightly early. Without a lower bound, a
        // read that gave up at once would pass.
        EXPECT_GE(clock.elapsed(), limit.count() - 50);
        // the given limit ended the wait, not the program's own
        EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(ScaleTransport::replyTimeout).count());
        EXPECT_TRUE(QTest::qWaitFor([&] { return scale.openConnections() == 0; }, 1000))
            << "the client left its connection open";
    }
}

TEST(ScaleTransport, ConnectionFailures)
{
    const Outcome refused = readFrom(u"127.0.0.1"_s, unusedPort());
    EXPECT_FALSE(refused.ok);
    const QString prefix = u"Verbindung fehlgeschlagen: "_s;
    // Only the beginning is fixed, because the rest comes from the socket and can vary with the
    // platform.
    EXPECT_TRUE(refused.text.startsWith(prefix)) << describe(refused);
    EXPECT_GT(refused.text.size(), prefix.size()) << "the socket's own message follows";

    // A port the socket API cannot take is no connection attempt to some other port.
    for (const int port : {-1, 65536, 70000}) {
        // A port has 16 bits, so a silent conversion would turn -1 into 65535, 65536 into 0 and
        // 70000 into 4464.
        const Outcome outcome = readFrom(u"127.0.0.1"_s, port);
        EXPECT_FALSE(outcome.ok);
        // The prefix differs from that of a refused connection, so a bad port can be told from a
        // scale that is not reachable. The message must show the number as it was given, not a
        // converted one.
        EXPECT_TRUE(outcome.text.startsWith(u"Waagenfehler: "_s)) << describe(outcome);
        EXPECT_TRUE(outcome.text.contains(QString::number(port))) << describe(outcome);
    }
}

// --- the service ---------------------------------------------------------------------------

QCoro::Task<QString> readFailure(const ScaleService &service, QString host, int port)
{
    // Returns the message so that the caller can compare it outside the coroutine. A read that
    // succeeds gives an empty text, which matches none of the expected messages. The service is
    // held by reference and must live until the task has finished.
    try {
        co_await service.readWeight(std::move(host), port);
        co_return QString();
    } catch (const ScaleException &error) {
        co_return error.message();
    }
}

// The reading, or a test failure naming the message.
QCoro::Task<ScaleReading> readingOrFailure(const ScaleService &service, QString host, int port)
{
    // The ASSERT macros contain a plain return, which a coroutine does not allow, so a failure is
    // recorded with ADD_FAILURE.
    try {
        ScaleReading reading = co_await service.readWeight(std::move(host), port);
        co_return reading;
    } catch (const ScaleException &error) {
        ADD_FAILURE() << "read failed: " << error.message().toStdString();
        // An empty reading lets the awaiting test carry on to its own checks, which then fail as
        // well.
        co_return ScaleReading{};
    }
}

TEST(ScaleService, ReadsAReadingFromTheScale)
{
    // The fake scale's default reply, once trimmed, is the sample text, as the raw reply in the
    // expected reading shows.
    FakeScale scale;
    const ScaleService service;
    const ScaleReading reading = testsupport::await(readingOrFailure(service, scale.host(), scale.port()));
    EXPECT_TRUE(reading == (ScaleReading{12.34, 2.34, 10.0, u"t"_s, true, u"0000"_s, sample}))
        << describe(reading);
    // Continues from the exchange to the conversion, so the whole way from socket to tonnes is
    // covered once.
    EXPECT_DOUBLE_EQ(reading.grossTons(), 12.34);
}

TEST(ScaleService, ReplyFailuresReachTheCaller)
{
    const ScaleService service;
    // To the transport this is a success with empty text. The parser then refuses it, which is why
    // the message has the parser's wording and nothing after the colon.
    FakeScale closing(FakeScale::closeAtOnce());
    EXPECT_EQ(testsupport::await(readFailure(service, closing.host(), closing.port())).toStdString(),
              "Ungültige Antwort von Waage: ");
    // The frame is complete, so the transport is content, and the parser rejects it for having
    // three fields instead of seven.
    FakeScale shortReply(FakeScale::reply(u"<0000 01 12,34>"_s));
    EXPECT_EQ(testsupport::await(readFailure(service, shortReply.host(), shortReply.port())).toStdString(),
              "Unerwartetes Antwortformat (3 Felder): 0000 01 12,34");
    // A connection error passes through the service with its message unchanged.
    EXPECT_TRUE(testsupport::await(readFailure(service, u"127.0.0.1"_s, unusedPort()))
                    .startsWith(u"Verbindung fehlgeschlagen: "_s));
}

TEST(ScaleService, ReadsRunSideBySide)
{
    // One slow scale must not hold up or mix with another.
    FakeScale slow(FakeScale::replyInChunks({"<0000 01 1 0 ", "1t 0 0>"}, 300));
    // The two scales send different units and weights, so a reply handed to the wrong caller would
    // show.
    FakeScale fast(FakeScale::reply(u"<0000 01 2 0 2kg 0 0>"_s));
    const ScaleService service;
    // A QCoro task starts running when it is called and not when it is awaited, so both exchanges
    // are under way before the first await.
    auto slowRead = readingOrFailure(service, slow.host(), slow.port());
    auto fastRead = readingOrFailure(service, fast.host(), fast.port());
    // The fast read is awaited first although it was started second. The slow one goes on in the
    // same event loop meanwhile, and its task keeps the result until the next line.
    const ScaleReading fastReading = testsupport::await(std::move(fastRead));
    const ScaleReading slowReading = testsupport::await(std::move(slowRead));
    EXPECT_EQ(fastReading.unit, u"kg"_s);
    EXPECT_EQ(slowReading.unit, u"t"_s);
    // The two chunks, sent 300 ms apart, are joined without loss, and nothing of the other scale's
    // reply is mixed in.
    EXPECT_EQ(slowReading.rawResponse, u"<0000 01 1 0 1t 0 0>"_s);
}

} // namespace

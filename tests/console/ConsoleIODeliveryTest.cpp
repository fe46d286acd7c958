// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <thread>

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"
#include "console/ConsoleErrorSink.h"
#include "platform/ShellWords.h"
#include "platform/SystemError.h"

namespace {

// The chunks mode writes each argument as one chunk (\n \r \0 decoded).
std::string Chunks(const std::vector<std::string>& chunks, const char* mode = "chunks") {
  // Each chunk is quoted as one shell word, so a chunk holding spaces or backslash escapes reaches
  // the child as a single argument, and the child decodes the escapes itself.
  std::string line = mode;
  for (const auto& chunk : chunks) line += " " + QuoteShellWord(chunk);
  return Child(line);
}

// The end count is taken before Run so that an end already recorded by an earlier run on the same
// Recorder cannot satisfy the wait; only a further end does.
void RunToEnd(TConsoleIO& runner, Recorder& record, const std::string& command) {
  int ended = record.ended;
  runner.Run(command, "", false);
  // An ASSERT here leaves only this helper, so a caller goes on after a timeout and then fails on
  // its own expectations.
  ASSERT_TRUE(WaitUntil([&] { return record.ended > ended; }));
}

// Byte i is i % 251, so the bytes run 0 to 250 and start again: Pattern(300) holds zero bytes at
// offsets 0 and 251.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace

// Each case expects "run:1", one "out:" event per piece, then "run:0". In the first case "ab" is
// held, "c\nd" completes "abc" and holds "d", "\n\ne" yields "d" and an empty line, and the held
// "e" is delivered when the child ends.
TEST(ConsoleIODelivery, splitModesCutPiecesAcrossChunksAndDeliverTheRestAtTheEnd) {
  struct Case {
    const char* name;
    TSplitMode mode;
    bool splitReceive;
    char splitChar;
    std::vector<std::string> chunks;
    std::vector<std::string> pieces;  // the last one is the held-back rest at the end
  };
  // The zero-bytes case builds its strings with explicit lengths, since a plain literal would end
  // at the first \0.
  const std::vector<Case> cases = {
      {"split at line feed",
       smSplitchar,
       true,
       '\n',
       {"ab", "c\\nd", "\\n\\ne"},
       {"abc", "d", "", "e"}},
      {"carriage return stays", smSplitchar, true, '\n', {"a\\r\\nb"}, {"a\r", "b"}},
      {"other split char", smSplitchar, true, ';', {"a;b\\n;"}, {"a", "b\n", ""}},
      {"CR LF split over chunks", sm0D0A, true, '\n', {"x\\r", "\\ny\\r\\n", "z"}, {"x", "y", "z"}},
      {"lone line feed is no separator", sm0D0A, true, '\n', {"a\\nb\\r\\n"}, {"a\nb", ""}},
      {"no splitting", smNone, true, '\n', {"a\\n", "b"}, {"a\n", "b", ""}},
      {"split receive off", sm0D0A, false, '\n', {"a\\r\\n", "b"}, {"a\r\n", "b", ""}},
      {"zero bytes pass",
       smSplitchar,
       true,
       '\n',
       {"a\\0b\\n\\0"},
       {std::string("a\0b", 3), std::string(1, '\0')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new runner per case keeps each case's split settings and any held-back rest from reaching
    // the next case.
    TConsoleIO runner;
    runner.SetSplitMode(c.mode);
    runner.SetSplitReceive(c.splitReceive);
    runner.SetSplitChar(c.splitChar);
    Recorder record(runner);
    RunToEnd(runner, record, Chunks(c.chunks));
    std::vector<std::string> expected = {"run:1"};
    for (const auto& piece : c.pieces) expected.push_back("out:" + piece);
    expected.push_back("run:0");
    EXPECT_EQ(record.events, expected);
  }
}

TEST(ConsoleIODelivery, outputWithoutHandlerIsDroppedAndStandardErrorIsNeverSplit) {
  TConsoleIO runner;
  runner.SetSplitMode(smSplitchar);
  int statusChanges = 0;
  runner.OnProcessStatusChange = [&](TConsoleIO*, bool) { ++statusChanges; };
  // With no OnReceiveOutput set, this run's output, the held-back "back" included, goes nowhere;
  // only the two status changes, start and end, are counted.
  runner.Run(Chunks({"held\\nback"}), "", false);
  ASSERT_TRUE(WaitUntil([&] { return statusChanges == 2; }));

  Recorder record(runner);
  RunToEnd(runner, record, Chunks({"ab", "c\\nd\\ne"}, "errchunks"));
  // Standard error arrives as read, so "c\nd\ne" is one event despite smSplitchar, and the empty
  // "out:" is the standard-output rest delivered at the end.
  EXPECT_EQ(record.events,
            (std::vector<std::string>{"run:1", "err:ab", "err:c\nd\ne", "out:", "run:0"}));

  RunToEnd(runner, record, Chunks({"fresh\\n"}));
  // record.pieces spans both recorded runs: the first "" is the errchunks run's empty rest, then
  // come "fresh" and this run's rest; nothing of the first run's "held\nback" shows up.
  EXPECT_EQ(record.pieces, (std::vector<std::string>{"", "fresh", ""}));
}

TEST(ConsoleIODelivery, allLinesArriveInOrderBeforeTheEnd) {
  TConsoleIO runner;
  runner.SetSplitMode(smSplitchar);
  Recorder record(runner);
  RunToEnd(runner, record, Child("lines 10240"));
  // 10240 lines give 10241 pieces, the last being the empty rest after the final line end.
  ASSERT_EQ(record.pieces.size(), 10241u);
  for (int i = 0; i < 10240; ++i) ASSERT_EQ(record.pieces[i], "line " + std::to_string(i));
  EXPECT_EQ(record.pieces.back(), "");
  EXPECT_EQ(record.events.back(), "run:0");
}

TEST(ConsoleIODelivery, slowHandlersWhileBothStreamsFloodLoseNothing) {
  TConsoleIO runner;
  runner.SetSplitReceive(false);
  Recorder record(runner);
  // The Recorder's handlers are copied before being replaced, so each wrapper calls the recording
  // version rather than itself.
  auto output = runner.OnReceiveOutput;
  auto error = runner.OnReceiveError;
  std::size_t largest = 0;  // whatever a read takes, pieces stay within 1025 bytes
  runner.OnReceiveOutput = [&](TConsoleIO* sender, const std::string& text) {
    // The 1 ms sleep slows every delivery while the child keeps writing both streams.
    std::this_thread::sleep_for(1ms);
    largest = std::max(largest, text.size());
    output(sender, text);
  };
  runner.OnReceiveError = [&](TConsoleIO* sender, const std::string& text) {
    std::this_thread::sleep_for(1ms);
    largest = std::max(largest, text.size());
    error(sender, text);
  };
  RunToEnd(runner, record, Child("flood 300000"));
  // Comparing each stream against the whole 300000-byte pattern catches loss, duplication or
  // reordering across pieces.
  EXPECT_TRUE(record.output == Pattern(300000));
  EXPECT_TRUE(record.errors == Pattern(300000));
  EXPECT_LE(largest, 1025u);
  // The lower bound requires at least one piece close to the cap, so a run made only of tiny
  // pieces does not pass.
  EXPECT_GE(largest, 1000u);
}

// The echo child writes back what it reads, so record.output is exactly what Send wrote: "ab" plus
// ";" for smSplitchar, CR LF for sm0D0A, and nothing for smNone or with split send off.
TEST(ConsoleIODelivery, sendAppendsTheTerminatorOfTheSplitMode) {
  struct Case {
    TSplitMode mode;
    bool splitSend;
    std::string written;
  };
  const std::vector<Case> cases = {{smNone, true, "ab"},
                                   {sm0D0A, true, "ab\r\n"},
                                   {smSplitchar, true, "ab;"},
                                   {sm0D0A, false, "ab"},
                                   {smSplitchar, false, "ab"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    TConsoleIO runner;
    runner.SetSplitMode(c.mode);
    runner.SetSplitSend(c.splitSend);
    runner.SetSplitChar(';');
    // Split receive is off so the echo comes back whole, terminator included, just as it was
    // written.
    runner.SetSplitReceive(false);
    Recorder record(runner);
    runner.Run(Child("echo"), "", false);
    runner.Send("ab");
    ASSERT_TRUE(WaitUntil([&] { return record.output.size() >= c.written.size(); }));
    EXPECT_EQ(record.output, c.written);
    // Without kill, Stop only writes the terminate command, with the same terminator.
    runner.SetTerminateCommand("bye");
    runner.Stop();
    // c.written.substr(2) is the terminator alone, since "ab" is two bytes: "ab\r\n" gives
    // "ab\r\nbye\r\n".
    std::string both = c.written + "bye" + c.written.substr(2);
    ASSERT_TRUE(WaitUntil([&] { return record.output.size() >= both.size(); }));
    EXPECT_EQ(record.output, both);
    EXPECT_TRUE(runner.IsRunning());
    runner.SetTerminateCommand("");
    // With no terminate command and kill enabled, Stop ends the child, so each case finishes with
    // it gone.
    runner.SetEnableKill(true);
    runner.Stop();
    ASSERT_TRUE(WaitUntil([&] { return record.Ended(); }));
  }
}

TEST(ConsoleIODelivery, echoIsByteExactAndRoundTripsKeepStep) {
  TConsoleIO runner;
  runner.SetSplitMode(smNone);
  runner.SetEnableKill(true);
  Recorder record(runner);
  runner.Run(Child("echo"), "", false);
  for (std::size_t size : {1u, 5u, 100u, 1000u, 10000u}) {
    record.output.clear();
    runner.Send(Pattern(size));
    ASSERT_TRUE(WaitUntil([&] { return record.output.size() >= size; })) << size;
    EXPECT_TRUE(record.output == Pattern(size)) << size;
  }
  // From here Send appends the split character and the echo is split on it, so each message comes
  // back as a piece of its own.
  runner.SetSplitMode(smSplitchar);
  for (int i = 0; i < 100; ++i) {
    std::string message = "message " + std::to_string(i);
    runner.Send(message);
    // Waiting for each message before sending the next keeps the rounds in step; a lost or merged
    // message makes the wait time out.
    ASSERT_TRUE(
        WaitUntil([&] { return !record.pieces.empty() && record.pieces.back() == message; }));
  }
  runner.Stop();  // "quit" is echoed, then the child is killed at the timeout
  ASSERT_TRUE(WaitUntil([&] { return record.Ended(); }));
}

TEST(ConsoleIODelivery, anExceptionFromAHandlerIsShownAndDeliveryGoesOn) {
  std::vector<std::string> shown;
  // The returned sink is put back before the checks, so a failing ASSERT cannot leave the
  // capturing sink installed.
  TConsoleErrorSink previous =
      SetConsoleErrorSink([&](const std::string& text) { shown.push_back(text); });
  TConsoleIO runner;
  runner.SetSplitMode(smSplitchar);
  Recorder record(runner);
  runner.OnReceiveOutput = [&](TConsoleIO*, const std::string& text) {
    // Throwing for "bad" checks that the exception is reported through the sink and that "ok2",
    // from the same chunk, is still delivered.
    if (text == "bad") throw ConvertError(text);
    record.pieces.push_back(text);
  };
  RunToEnd(runner, record, Chunks({"ok1\\nbad\\nok2\\n"}));
  SetConsoleErrorSink(previous);
  EXPECT_EQ(record.pieces, (std::vector<std::string>{"ok1", "ok2", ""}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "'bad' is not a valid integer value");
}

TEST(ConsoleErrorSink, errorsGoToTheSinkTheProgramSetOrElseToStandardError) {
  std::vector<std::string> shown;
  const TConsoleErrorSink previous =
      SetConsoleErrorSink([&](const std::string& text) { shown.push_back(text); });
  RunReportingErrors([] { throw ConvertError("x"); });
  // A thrown value that is no std::exception is reported as "Unknown error".
  RunReportingErrors([] { throw 42; });  // not a std::exception
  // A call that does not throw reports nothing, which is why shown ends with two entries.
  RunReportingErrors([] {});
  EXPECT_EQ(shown, (std::vector<std::string>{"'x' is not a valid integer value", "Unknown error"}));

  // With an empty sink, errors go out as Qt critical messages, which the handler below catches.
  SetConsoleErrorSink({});
  static QString logged;  // a message handler is a plain function
  const QtMessageHandler qtHandler =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg) logged = text;
      });
  RunReportingErrors([] { RaiseOSError(ENOENT); });
  qInstallMessageHandler(qtHandler);
  SetConsoleErrorSink(previous);
  // The logged text is the system's message for ENOENT, as RaiseOSError produced it.
  EXPECT_EQ(logged.toStdString(), SystemErrorText(ENOENT));
}

// Each piece of a line without its end is searched once: a line of 64 MiB
// arrives in seconds, where searching the whole buffer again for every
// piece (tens of thousands of pieces) would take hours.
TEST(ConsoleIODelivery, aLongLineWithoutItsEndCostsTimeInProportionToItsLength) {
  constexpr std::size_t kLength = 64u << 20;
  for (const TSplitMode mode : {smSplitchar, sm0D0A}) {
    TConsoleIO runner;
    runner.SetSplitMode(mode);
    std::vector<std::size_t> sizes;
    bool allX = true;
    runner.OnReceiveOutput = [&](TConsoleIO*, const std::string& piece) {
      sizes.push_back(piece.size());
      if (piece.size() == kLength) allX = piece.find_first_not_of('x') == std::string::npos;
    };
    bool ended = false;
    runner.OnProcessStatusChange = [&](TConsoleIO*, bool running) { ended = !running; };
    runner.Run(Child("longline " + std::to_string(kLength)), "", false);
    // The 60 s bound turns a scan that grows with every piece into a failed wait instead of a
    // hang.
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 60s)) << mode;
    // With CR LF lines the LF-only ends stay inside the pieces.
    const std::vector<std::size_t> expected = mode == smSplitchar
                                                  ? std::vector<std::size_t>{kLength, 3, 0}
                                                  : std::vector<std::size_t>{kLength + 5};
    EXPECT_EQ(sizes, expected) << mode;
    // In sm0D0A mode no piece has kLength bytes, so allX is only checked for smSplitchar.
    EXPECT_TRUE(allX || mode == sm0D0A);
  }
}

// The one place of the report that drives the grader's own parts: its
// dialogue, adversary, search and verdict, in process.
#include "dialogue_picture.h"

#include <new>

#include "dialogue.h"
#include "grader_state.h"
#include "search.h"
#include "stream_interfaces.h"
#include "verdict.h"

namespace contestreport {
namespace {

// The lines of what the replayed grader wrote, without their line feeds.
std::vector<std::string> replyLines(const std::string& text) {
  // Text after the last line feed is dropped: "0\n1\nDONE\n" gives {"0", "1", "DONE"}, and "a\nb"
  // gives {"a"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// How the dialogue ended, as far as the transcript shows it.
std::string describeEnding(const herdjudge::DialogueEnd& end, const std::string& lastReply,
                           bool lastReplyShown, const Transcript& transcript) {
  using herdjudge::DialogueEnd;
  const std::string reply = lastReplyShown ? ", answered " + lastReply
                                           : "; the transcript ends before the grader's reply";
  // Only a claim or the question limit gets a reply; a malformed line ends without one, and end of
  // input falls through to the transcript's last entry.
  switch (end.kind) {
    case DialogueEnd::kClaim:
      return "a claim of cow " + std::to_string(end.claim) + reply;
    case DialogueEnd::kQuestionLimit:
      return "a question beyond the 100th" + reply;
    case DialogueEnd::kMalformedLine:
    case DialogueEnd::kMalformedClaim:
      return "a line outside the protocol, " + quoted(end.text) + ", which gets no reply";
    case DialogueEnd::kEndOfInput:
      break;
  }
  // End of input after the contestant's own end means it stopped without a claim; otherwise the
  // transcript was cut off, as at a time limit.
  if (!transcript.entries.empty() &&
      transcript.entries.back().kind == TranscriptEntry::kContestantEnded)
    return "the contestant ended without a claim";
  return "the transcript ends without a claim: the run was stopped";
}

}  // namespace

HerdReplayer::HerdReplayer(const herdjudge::Herd& herd)
    : herd_(herd),
      search_(std::make_unique<herdjudge::QuestionSearch>(herdjudge::buildAnswerMasks(herd),
                                                          herd.attributeCount)) {
  // The optimum over the whole herd is computed once here and copied into the state of every
  // replay.
  optimum_ = search_->optimum(herdjudge::wholeHerd(herd.cowCount));
}

HerdReplayer::~HerdReplayer() = default;

DialoguePicture HerdReplayer::replay(const Transcript& transcript) {
  DialoguePicture picture;
  picture.cows = herd_.cowCount;
  picture.optimum = optimum_;
  // A transcript that breaks the relay's form is refused before anything is replayed; a third line
  // "noise" gives faultLine 3.
  if (transcript.faultLine != 0) {
    picture.status = DialoguePicture::kNotTheRelays;
    picture.problem = "line " + std::to_string(transcript.faultLine) +
                      " of the transcript is no entry of the relay: " + quoted(transcript.faultText);
    return picture;
  }
  if (transcript.cut) {
    picture.status = DialoguePicture::kNotTheRelays;
    picture.problem = "the transcript is longer than any dialogue with the grader";
    return picture;
  }

  // The grader reads what the relay passed on: each contestant line with a
  // line feed. A kept line is cut only far beyond the 255 characters that
  // the grader reads of it, so the replay reads what the grader read.
  std::string input;
  std::vector<const TranscriptEntry*> shownReplies;
  for (const TranscriptEntry& entry : transcript.entries) {
    if (entry.kind == TranscriptEntry::kContestantLine) input += entry.text + "\n";
    if (entry.kind == TranscriptEntry::kGraderLine) shownReplies.push_back(&entry);
  }
  // Each replay starts a fresh grader state; only the search, and with it its memo, is shared
  // across runs.
  herdjudge::GraderState state;
  herdjudge::startRun(state, herd_.cowCount);
  state.optimum = optimum_;
  std::vector<std::string> replies;
  herdjudge::DialogueEnd end;
  try {
    herdjudge::StringSource source(input);
    herdjudge::StringSink answers;
    end = herdjudge::runDialogue(state, *search_, source, answers);
    // The verdict's reply, such as DONE or ABORT, follows the answers so that it is matched as the
    // last reply.
    replies = replyLines(answers.text() + herdjudge::judge(state, end).reply);
  } catch (const std::bad_alloc&) {
    picture.status = DialoguePicture::kReplayFailed;
    picture.problem = "the replay ran out of memory";
    return picture;
  }

  // Each reply that the transcript shows must equal the replay's at the same place; a transcript
  // may show fewer replies, as when a run was stopped, but none cut and no extra ones.
  for (std::size_t i = 0; i < shownReplies.size(); ++i) {
    const TranscriptEntry& shown = *shownReplies[i];
    if (i >= replies.size() || shown.cut() || shown.text != replies[i]) {
      picture.status = DialoguePicture::kDisagrees;
      picture.problem = "the transcript's reply " + std::to_string(i + 1) + " is " + quoted(shown.text) +
                        (i < replies.size() ? ", the grader's own is " + quoted(replies[i])
                                            : ", after the grader's last");
      return picture;
    }
  }

  // Only questions whose answer the transcript shows are drawn: with Q 1 X answered and Q 2 X cut
  // off at a time limit, the replay's history holds two questions but one step is drawn.
  const std::size_t answered = std::min(state.history.size(), shownReplies.size());
  int cowsBefore = herd_.cowCount;
  for (std::size_t i = 0; i < answered; ++i) {
    const herdjudge::HistoryEntry& asked = state.history[i];
    QuestionStep step;
    step.number = static_cast<int>(i) + 1;
    step.text = asked.text;
    step.answer = asked.answer;
    step.cowsBefore = cowsBefore;
    step.cowsLeft = herdjudge::countCows(asked.possibleCows);
    // Counted already when the adversary weighed the two sides.
    step.stillNeeded = search_->questionsLeft(asked.possibleCows);
    // The first step whose pace exceeds the optimum is kept: with optimum 2, a first answer that
    // leaves 3 cows needing 2 more questions gives pace 3, so fellBehindAt is 1.
    if (picture.fellBehindAt == 0 && step.pace() > optimum_) picture.fellBehindAt = step.number;
    cowsBefore = step.cowsLeft;
    picture.steps.push_back(std::move(step));
  }
  // The final reply counts as shown only when the transcript shows as many replies as the replay
  // made: with replies 0, 1, DONE and two of them shown, the claim's reply is missing.
  const bool lastReplyShown = !replies.empty() && shownReplies.size() == replies.size();
  picture.ending = describeEnding(end, replies.empty() ? "" : replies.back(), lastReplyShown, transcript);
  picture.status = DialoguePicture::kDrawn;
  return picture;
}

}  // namespace contestreport

// The adversary: it answers each question so that the contestant keeps the
// most work, judged by the worst-case counts of the two sides, and narrows
// the cows still possible to the side it keeps.
#pragma once

#include "cow_set.h"
#include "search.h"
#include "stream_interfaces.h"

namespace herdjudge {

struct GraderState;

struct AnswerChoice {
  int answer = 0;  // 1: the cow's value lies among the asked values
  CowSet possibleCows;  // the side kept: the cows possible after the answer
};

// Answers the question "is the value of attribute index `attribute` in
// `subset`" on `possibleCows`, with the counts of the two sides from
// `search`. An attribute index outside 0 to 7 names no attribute and, like
// one that the herd lacks, finds no cow on its yes side. Reads the herd's size, the
// question count (which already counts this question) and the verbose flag
// from `state`; with verbose set, writes the two trace lines to `out` first.
AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state,
                            CowSet possibleCows, int attribute, int subset, TextSink& out);
AnswerChoice answerQuestion(QuestionSearch& search, const GraderState& state,
                            CowSet possibleCows, QuestionCode code, TextSink& out);

}  // namespace herdjudge

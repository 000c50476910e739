// The report's two charts, drawn as inline SVG: the scores of every herd
// across the submissions, and the picture of one dialogue.
#pragma once

#include <string>
#include <vector>

#include "dialogue_picture.h"

namespace contestreport {

// The kinds of a run's score, each with a colour of the page's style
// sheet (class "k-NAME"), in the order the standings chart stacks them.
enum class ScoreKind { k10, k8, k5, k4, k3, k0, kJudgeError, kNotJudged };
inline constexpr int kScoreKinds = 8;
const char* scoreKindClass(ScoreKind kind);  // "k-10", ..., "k-error", "k-none"
const char* scoreKindLabel(ScoreKind kind);  // "10", ..., "judge error", "not judged"

struct HerdColumn {
  std::string label;  // the herd's number
  std::string path;   // its path as given
  int counts[kScoreKinds] = {};  // submissions per kind of score
};

// Appends a stacked bar per herd: how many submissions scored what on it.
void appendScoreChart(std::string& out, const std::vector<HerdColumn>& herds, int submissions);

// Appends the dialogue's picture: the cows still possible after each
// question, and asked plus still needed against the optimum, with the
// questions that gained nothing and the one after which the contestant
// fell behind marked. `picture` must be drawn.
void appendDialogueChart(std::string& out, const DialoguePicture& picture);

}  // namespace contestreport

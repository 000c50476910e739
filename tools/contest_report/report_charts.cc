/*
 * Builds the report's SVG charts as strings in a shared 760-wide frame. The helpers print every
 * coordinate with one decimal and send all text, labels and tooltips through appendHtml.
 * appendScoreChart stacks the counts per score kind for each herd. appendDialogueChart draws two
 * plots stacked one above the other: remaining cows per question, and pace against the optimum.
 * Both draw their left axis with appendAxis and thin their x labels with labelStep.
 */
#include "report_charts.h"

#include <algorithm>
#include <cstdio>

#include "html_text.h"

namespace contestreport {
namespace {

// A coordinate with one decimal.
std::string at(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The chart's frame: width, the left edge and width of the plot.
constexpr double kWidth = 760, kPlotLeft = 56, kPlotWidth = kWidth - kPlotLeft - 16;

void appendText(std::string& out, double x, double y, const char* anchor, const std::string& text,
                const char* cssClass = "") {
  out += "<text x=\"" + at(x) + "\" y=\"" + at(y) + "\" text-anchor=\"" + anchor + "\"";
  // An empty class adds no class attribute at all.
  if (*cssClass) out += std::string(" class=\"") + cssClass + "\"";
  out += ">";
  appendHtml(out, text);
  out += "</text>";
}

void appendLine(std::string& out, double x1, double y1, double x2, double y2, const char* cssClass) {
  out += "<line x1=\"" + at(x1) + "\" y1=\"" + at(y1) + "\" x2=\"" + at(x2) + "\" y2=\"" + at(y2) +
         "\" class=\"" + cssClass + "\"/>";
}

// A rectangle with a tooltip.
void appendBar(std::string& out, double x, double y, double width, double height, const char* cssClass,
               const std::string& tooltip) {
  // The tooltip is a <title> child of the rect, so browsers show it on hover.
  out += "<rect x=\"" + at(x) + "\" y=\"" + at(y) + "\" width=\"" + at(width) + "\" height=\"" +
         at(height) + "\" class=\"" + cssClass + "\"><title>";
  appendHtml(out, tooltip);
  out += "</title></rect>";
}

// A vertical axis from 0 to `top` at the plot's left edge, with a tick at
// each end, over the plot's height from `y` down.
void appendAxis(std::string& out, double y, double height, int top, const std::string& title) {
  appendLine(out, kPlotLeft, y, kPlotLeft, y + height, "axis");
  // The second line is the baseline along the bottom of the plot, drawn across its full width.
  appendLine(out, kPlotLeft, y + height, kPlotLeft + kPlotWidth, y + height, "axis");
  appendText(out, kPlotLeft - 6, y + 4, "end", std::to_string(top));
  appendText(out, kPlotLeft - 6, y + height + 4, "end", "0");
  appendText(out, kPlotLeft, y - 8, "start", title, "title");
}

// Every how many columns a label fits.
int labelStep(int columns) {
  // For example, 40 columns label every 5th, starting with the first.
  if (columns <= 25) return 1;
  if (columns <= 60) return 5;
  return 10;
}

}  // namespace

// Both tables are indexed by the enum's value, so their order must match ScoreKind and hold
// exactly kScoreKinds entries.
const char* scoreKindClass(ScoreKind kind) {
  static const char* const names[kScoreKinds] = {"k-10", "k-8", "k-5", "k-4", "k-3", "k-0", "k-error", "k-none"};
  return names[static_cast<int>(kind)];
}

const char* scoreKindLabel(ScoreKind kind) {
  static const char* const names[kScoreKinds] = {"10", "8", "5", "4", "3", "0", "judge error", "not judged"};
  return names[static_cast<int>(kind)];
}

// Each herd gets 688 / herds wide (with 2 herds, 344), and each submission adds 180 / submissions
// to a stack's height, so a herd counted once per submission fills the plot exactly. max() keeps
// both divisions away from zero.
void appendScoreChart(std::string& out, const std::vector<HerdColumn>& herds, int submissions) {
  constexpr double kTop = 24, kHeight = 180;
  const double column = kPlotWidth / std::max<std::size_t>(herds.size(), 1);
  const double perSubmission = kHeight / std::max(submissions, 1);
  out += "<svg class=\"chart\" viewBox=\"0 0 " + at(kWidth) + " " + at(kTop + kHeight + 40) +
         "\" role=\"img\" aria-label=\"scores per herd\">";
  appendAxis(out, kTop, kHeight, submissions, "submissions per score, herd by herd");
  const int step = labelStep(static_cast<int>(herds.size()));
  for (std::size_t h = 0; h < herds.size(); ++h) {
    const HerdColumn& herd = herds[h];
    // Each bar takes the middle 70% of its column, leaving 15% on either side.
    const double x = kPlotLeft + column * h + column * 0.15;
    double y = kTop + kHeight;
    // Kinds stack upward in enum order, so the 10s sit at the bottom and "not judged" on top;
    // empty kinds add no rect.
    for (int kind = 0; kind < kScoreKinds; ++kind) {
      if (herd.counts[kind] == 0) continue;
      const double height = perSubmission * herd.counts[kind];
      y -= height;
      const auto scoreKind = static_cast<ScoreKind>(kind);
      // The tooltip says "scored" only for numeric kinds, for example "herd 1 (four.in): 1
      // submission scored 10".
      appendBar(out, x, y, column * 0.7, height, scoreKindClass(scoreKind),
                "herd " + herd.label + " (" + herd.path + "): " + std::to_string(herd.counts[kind]) +
                    (herd.counts[kind] == 1 ? " submission " : " submissions ") +
                    (kind < static_cast<int>(ScoreKind::kJudgeError) ? "scored " : "") +
                    scoreKindLabel(scoreKind));
    }
    // The label sits at the bar's centre, x plus 0.35 of a column.
    if (h % step == 0)
      appendText(out, x + column * 0.35, kTop + kHeight + 16, "middle", herd.label);
  }
  appendText(out, kPlotLeft + kPlotWidth / 2, kTop + kHeight + 34, "middle", "herd");
  out += "</svg>";
}

// Columns are the steps plus one for the state before any question. With 3 steps there are 4
// columns of 172, and column 0 is centred at 56 + 86 = 142.
void appendDialogueChart(std::string& out, const DialoguePicture& picture) {
  constexpr double kCowsTop = 24, kCowsHeight = 130, kPaceTop = kCowsTop + kCowsHeight + 44,
                   kPaceHeight = 110;
  const int columns = static_cast<int>(picture.steps.size()) + 1;  // before the first question too
  const double column = kPlotWidth / columns;
  const double xOf = kPlotLeft + column / 2;  // the middle of column 0
  auto columnX = [&](int k) { return xOf + column * k; };

  // topPace starts at optimum + 1, so the pace axis always rises above the optimum line and leaves
  // the "over" band some height.
  int topPace = picture.optimum + 1;
  for (const QuestionStep& step : picture.steps) topPace = std::max(topPace, step.pace());
  // max() guards the height per cow against a herd counted as zero cows.
  const double perCow = kCowsHeight / std::max(picture.cows, 1);
  const double perQuestion = kPaceHeight / topPace;
  auto paceY = [&](int pace) { return kPaceTop + kPaceHeight - perQuestion * pace; };

  out += "<svg class=\"chart\" viewBox=\"0 0 " + at(kWidth) + " " + at(kPaceTop + kPaceHeight + 40) +
         "\" role=\"img\" aria-label=\"the dialogue against the optimum\">";
  // The cows still possible, before the first question and after each.
  appendAxis(out, kCowsTop, kCowsHeight, picture.cows, "cows still possible");
  const double barWidth = std::max(column * 0.7, 1.0);
  // Column 0 shows the whole herd at full height.
  appendBar(out, columnX(0) - barWidth / 2, kCowsTop + kCowsHeight - perCow * picture.cows, barWidth,
            perCow * picture.cows, "cows", "before the first question: " + std::to_string(picture.cows) + " cows");
  // Each step is placed at the column of its own number, so step numbers must run from 1 to the
  // step count.
  for (const QuestionStep& step : picture.steps) {
    const double height = perCow * step.cowsLeft;
    appendBar(out, columnX(step.number) - barWidth / 2, kCowsTop + kCowsHeight - height, barWidth, height,
              step.gainedNothing() ? "cows nothing" : "cows",
              "question " + std::to_string(step.number) + ": " + step.text + ", answered " +
                  std::to_string(step.answer) + "; " + std::to_string(step.cowsLeft) + " of " +
                  std::to_string(step.cowsBefore) + " cows left" +
                  (step.gainedNothing() ? ": it gained nothing" : ""));
  }

  // Asked plus still needed, against the optimum: above its line, the
  // contestant can no longer finish within the optimum.
  appendAxis(out, kPaceTop, kPaceHeight, topPace, "questions asked + still needed in the worst case");
  // The shaded band runs from the top of the pace plot down to the optimum line, the region where
  // pace exceeds the optimum.
  out += "<rect x=\"" + at(kPlotLeft) + "\" y=\"" + at(kPaceTop) + "\" width=\"" + at(kPlotWidth) +
         "\" height=\"" + at(paceY(picture.optimum) - kPaceTop) + "\" class=\"over\"/>";
  appendLine(out, kPlotLeft, paceY(picture.optimum), kPlotLeft + kPlotWidth, paceY(picture.optimum), "optimum");
  appendText(out, kPlotLeft + kPlotWidth - 4, paceY(picture.optimum) - 4, "end",
             "optimum " + std::to_string(picture.optimum));
  // Before any question the pace equals the optimum (0 asked plus optimum still needed), so the
  // line starts on the optimum.
  out += "<polyline class=\"pace\" points=\"" + at(columnX(0)) + "," + at(paceY(picture.optimum));
  for (const QuestionStep& step : picture.steps) out += " " + at(columnX(step.number)) + "," + at(paceY(step.pace()));
  // Dot radius is a quarter column, clamped to between 1.5 and 4 so the dots stay visible on long
  // dialogues without overlapping on short ones.
  out += "\"/><circle cx=\"" + at(columnX(0)) + "\" cy=\"" + at(paceY(picture.optimum)) + "\" r=\"" +
         at(std::clamp(column / 4, 1.5, 4.0)) + "\" class=\"on-pace\"><title>before the first question: " +
         std::to_string(picture.optimum) + " still needed</title></circle>";
  for (const QuestionStep& step : picture.steps) {
    out += "<circle cx=\"" + at(columnX(step.number)) + "\" cy=\"" + at(paceY(step.pace())) + "\" r=\"" +
           at(std::clamp(column / 4, 1.5, 4.0)) + "\" class=\"" +
           (step.pace() > picture.optimum ? "behind" : "on-pace") + "\"><title>";
    appendHtml(out, "after question " + std::to_string(step.number) + ": " + std::to_string(step.number) +
                        " asked + " + std::to_string(step.stillNeeded) + " still needed = " +
                        std::to_string(step.pace()));
    out += "</title></circle>";
  }
  // fellBehindAt is 0 when the contestant never fell behind; otherwise a vertical line crosses
  // both plots at that question.
  if (picture.fellBehindAt > 0) {
    const double x = columnX(picture.fellBehindAt);
    appendLine(out, x, kCowsTop, x, kPaceTop + kPaceHeight, "fell");
    appendText(out, x + 4, kCowsTop + 10, "start",
               "fell behind at question " + std::to_string(picture.fellBehindAt), "fell");
  }
  const int step = labelStep(columns);
  // Labels fall on k = 0, step, 2·step and so on, so column 0 is always labelled.
  for (int k = 0; k < columns; k += step)
    appendText(out, columnX(k), kPaceTop + kPaceHeight + 16, "middle", std::to_string(k));
  appendText(out, kPlotLeft + kPlotWidth / 2, kPaceTop + kPaceHeight + 34, "middle", "questions asked");
  out += "</svg>";
}

}  // namespace contestreport

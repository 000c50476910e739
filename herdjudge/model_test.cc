// The grader against an independent, deliberately plain model of the rules,
// on thousands of random dialogues. The model shares no code with the
// grader: cows are strings of letters, sets are bit masks of cow indexes,
// counts come from a minimax by the definition (on large herds from the
// grader's earlier exhaustive search, the tests' oracle), and lines are
// checked against lists of every valid form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/exhaustive_search_oracle.h"
#include "testing/grader_test_support.h"

namespace herdjudge {
namespace {

using Mask = std::uint64_t;

struct ModelHerd {
  std::vector<std::string> cows;  // cows[k][a] is 'X', 'Y' or 'Z'
  int attributes = 0;
};

// The worst-case count of a set of cows, by some other means than the
// model's own minimax.
using CountOf = std::function<int(Mask)>;

class Model {
 public:
  Model(const ModelHerd& herd, bool verbose, CountOf countOf = nullptr)
      : herd_(herd), verbose_(verbose), countOf_(std::move(countOf)) {
    possible_ = (Mask{1} << herd.cows.size()) - 1;
    optimum_ = worst(possible_);
  }

  // Feeds the next line, or the end of the input.
  void step(const std::optional<std::string>& line) {
    if (ended) return;
    if (verbose_)
      out += "poss = " + std::to_string(possible_ >> 32) + "," +
             std::to_string(possible_ & 0xFFFFFFFFu) + "\n";
    if (!line) return formatFault("", true);
    static const std::set<std::string> questionTails = allQuestionTails();
    static const std::set<std::string> claims = allClaims();
    if (!line->empty() && (*line)[0] == 'Q') {
      if (++questions_ > 100) return finish("WRONG\nYour program asked more than 100 questions.\n",
                                            "ABORT\n", 0);
      bool valid = line->size() >= 3 && (*line)[2] >= '0' && (*line)[2] <= '9' &&
                   questionTails.count(line->substr(3)) == 1;
      if (!valid) return formatFault(*line, true);
      return answer(*line);
    }
    if (!line->empty() && (*line)[0] == 'C') {
      if (claims.count(*line) == 0) return formatFault(*line, false);
      return judgeClaim(std::stoi(line->substr(2)));
    }
    formatFault(*line, true);
  }

  Mask possible() const { return possible_; }

  // The splitting questions on the cows still possible.
  std::vector<std::string> splittingQuestions() const {
    std::vector<std::string> result;
    for (int a = 0; a < herd_.attributes; ++a)
      for (char letter : std::string("XYZ")) {
        Mask yes = side(a, std::string(1, letter));
        if (yes != 0 && yes != possible_)
          result.push_back("Q " + std::to_string(a + 1) + " " + letter);
      }
    return result;
  }

  bool ended = false;
  std::string out, result;
  int status = -1;

 private:
  static int size(Mask m) { return __builtin_popcountll(m); }

  // What may follow "Q", any character and the digit: one to three groups.
  static std::set<std::string> allQuestionTails() {
    std::set<std::string> tails, shorter = {""};
    for (int groups = 1; groups <= 3; ++groups) {
      std::set<std::string> longer;
      for (const std::string& tail : shorter)
        for (const char* group : {" X", " Y", " Z"}) longer.insert(tail + group);
      tails.insert(longer.begin(), longer.end());
      shorter = longer;
    }
    return tails;
  }

  static std::set<std::string> allClaims() {
    std::set<std::string> claims;
    for (int n = 0; n < 100; ++n) {
      claims.insert("C " + std::to_string(n));
      claims.insert("C " + std::string(1, char('0' + n / 10)) + char('0' + n % 10));
    }
    return claims;
  }

  // Worst-case questions to single out a cow of `set`, by the definition.
  int worst(Mask set) {
    if (size(set) <= 1) return 0;
    if (countOf_) return countOf_(set);
    auto it = memo_.find(set);
    if (it != memo_.end()) return it->second;
    int best = 1 << 20;
    for (int a = 0; a < herd_.attributes; ++a)
      for (int s = 1; s < 7; ++s) {
        Mask yes = 0;
        for (std::size_t k = 0; k < herd_.cows.size(); ++k)
          if ((set >> k & 1) && (s >> (herd_.cows[k][a] - 'X') & 1)) yes |= Mask{1} << k;
        Mask no = set & ~yes;
        if (yes && no) best = std::min(best, 1 + std::max(worst(yes), worst(no)));
      }
    return memo_[set] = best;
  }

  Mask side(int attribute, const std::string& letters) const {
    Mask yes = 0;
    if (attribute < 0 || attribute >= herd_.attributes) return 0;
    for (std::size_t k = 0; k < herd_.cows.size(); ++k)
      if ((possible_ >> k & 1) && letters.find(herd_.cows[k][attribute]) != std::string::npos)
        yes |= Mask{1} << k;
    return yes;
  }

  void answer(const std::string& line) {
    std::string letters;
    for (std::size_t i = 4; i < line.size(); i += 2) letters += line[i];
    Mask yes = side(line[2] - '1', letters);
    Mask no = possible_ & ~yes;
    int t = yes ? worst(yes) : -1, f = no ? worst(no) : -1;
    int cowsIfYes = size(yes), cowsIfNo = size(no);
    if (verbose_)
      out += "fcnt = " + std::to_string(cowsIfNo) + "; tcnt = " + std::to_string(cowsIfYes) +
             "\nfquestions = " + std::to_string(f) + "; tquestions = " + std::to_string(t) + "\n";
    bool one;
    if (f != t) one = t > f;
    else if (cowsIfNo != cowsIfYes) one = cowsIfYes > cowsIfNo;
    else one = herd_.cows.size() == 4 && questions_ == 2;
    possible_ = one ? yes : no;
    history_.push_back({line, possible_, one ? 1 : 0});
    out += one ? "1\n" : "0\n";
  }

  void judgeClaim(int n) {
    if (size(possible_) > 1) {
      std::string text = "WRONG\nThe following cows are still consistent with the answers given:\n    ";
      for (int k = 0; k < 64; ++k)
        if (possible_ >> k & 1) text += " " + std::to_string(k + 1);
      return finish(text + "\n", "ABORT\n", 0);
    }
    bool inHerd = n >= 1 && n <= static_cast<int>(herd_.cows.size());
    if (inHerd && possible_ == Mask{1} << (n - 1)) {
      int excess = questions_ - optimum_;
      int score = excess <= 0 ? 10 : excess == 1 ? 8 : excess == 2 ? 5 : excess <= 5 ? 4 : 3;
      std::string text = std::to_string(score) + "\nOK";
      if (excess < 0) text += "Student is better than us.\n";
      return finish(text, "DONE\n", 0);
    }
    std::string text = "WRONG\nYour program claims the solution is cow " + std::to_string(n) + ",\n";
    if (!inHerd)
      return finish(text + "but cow " + std::to_string(n) + " is not in the herd.\n", "ABORT\n", 0);
    for (std::size_t j = 0;; ++j) {
      if (!(history_[j].possible >> (n - 1) & 1))
        return finish(text + "but cow " + std::to_string(n) + " was eliminated by query #" +
                          std::to_string(j + 1) + " (" + history_[j].line + ") with response " +
                          std::to_string(history_[j].answer) + ".\n",
                      "ABORT\n", 0);
    }
  }

  void formatFault(const std::string& line, bool lineFeed) {
    finish("Wrong: unexpected input format: " + line + (lineFeed ? "\n" : ""), "", 1);
  }

  void finish(const std::string& text, const std::string& reply, int exitStatus) {
    result = text;
    out += reply;
    status = exitStatus;
    ended = true;
  }

  struct Asked {
    std::string line;
    Mask possible;
    int answer;
  };
  const ModelHerd& herd_;
  bool verbose_;
  CountOf countOf_;
  Mask possible_ = 0;
  int optimum_ = 0;
  int questions_ = 0;
  std::vector<Asked> history_;
  std::map<Mask, int> memo_;
};

// Splits input into lines as the rules say: a line feed ends a line, a
// carriage return right before it belongs to the line end, and a line is
// judged by its first 255 characters.
std::vector<std::optional<std::string>> splitLines(const std::string& input) {
  std::vector<std::optional<std::string>> lines;
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t feed = input.find('\n', pos);
    std::size_t end = feed == std::string::npos ? input.size() : feed;
    std::string line = input.substr(pos, end - pos);
    if (feed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 255) {
      lines.push_back(line.substr(0, 255));
      return lines;  // a line this long ends the dialogue; the rest is never read
    }
    lines.push_back(line);
    pos = feed == std::string::npos ? input.size() : feed + 1;
  }
  lines.push_back(std::nullopt);
  return lines;
}

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return below(100) < percent; }

  ModelHerd herd() {
    ModelHerd h;
    // Mostly small herds; a few that reach into the high word of a set.
    int cows = chance(4) ? 30 + below(11) : chance(30) ? 4 : 2 + below(8);
    h.attributes = 1 + below(4);
    while (power3(h.attributes) < cows) ++h.attributes;
    std::vector<int> codes(power3(h.attributes));
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<int>(i);
    std::shuffle(codes.begin(), codes.end(), rng_);
    for (int k = 0; k < cows; ++k) {
      std::string cow;
      for (int a = 0, code = codes[k]; a < h.attributes; ++a, code /= 3) cow += "XYZ"[code % 3];
      h.cows.push_back(cow);
    }
    return h;
  }

  std::string herdText(const ModelHerd& h) {
    std::string text = std::to_string(h.cows.size()) + (chance(20) ? "\t" : " ") +
                       std::to_string(h.attributes) + "\n";
    for (const std::string& cow : h.cows) {
      for (char value : cow) text += std::string(1, value) + (chance(10) ? "z" : "") + " ";
      text += chance(20) ? "\r\n" : "\n";
    }
    return text;
  }

  std::string validQuestion(int attributes) {
    const char second[] = {' ', ' ', ' ', '-', '\t', 'x', '\0'};
    std::string line = "Q";
    line += second[below(7)];
    line += static_cast<char>('0' + (chance(85) ? 1 + below(attributes) : below(10)));
    for (int g = 1 + below(3); g > 0; --g) line += std::string(" ") + "XYZ"[below(3)];
    return line;
  }

  std::string mutated(std::string line) {
    switch (below(9)) {
      case 0: line.erase(below(static_cast<int>(line.size())), 1); break;
      case 1: line.insert(below(static_cast<int>(line.size()) + 1), 1, " Xx9\r\x80"[below(6)]); break;
      case 2: line += " "; break;
      case 3: line += " X Y Z"; break;
      case 4: line.insert(3, "1"); break;
      case 5: line[0] = static_cast<char>(line[0] + 32); break;  // lower case
      case 6: line = ""; break;
      case 7: line = "C" + line.substr(1); break;
      default: line = "Z" + line; break;
    }
    return line;
  }

  std::string claim(const Model& model, int cowCount) {
    int n;
    if (chance(60)) {
      std::vector<int> cows;
      for (int k = 0; k < 64; ++k)
        if (model.possible() >> k & 1) cows.push_back(k + 1);
      n = cows[below(static_cast<int>(cows.size()))];
    } else {
      n = chance(50) ? below(cowCount + 2) : below(100);
    }
    return "C " + std::string(n < 10 && chance(20) ? "0" : "") + std::to_string(n);
  }

  // Up to 50 cows with up to 8 attributes over 2 or 3 values, the sizes
  // chosen first, then the cows at random among those that can be.
  ModelHerd largeHerd() {
    ModelHerd h;
    int values = 2 + below(2);
    h.attributes = chance(10) ? 1 + below(3) : 4 + below(5);
    int possible = 1;
    for (int a = 0; a < h.attributes; ++a) possible *= values;
    int cows = std::min(possible, 2 + below(49));
    std::set<std::string> seen;
    while (static_cast<int>(h.cows.size()) < cows) {
      std::string cow;
      for (int a = 0; a < h.attributes; ++a) cow += "XYZ"[below(values)];
      if (seen.insert(cow).second) h.cows.push_back(cow);
    }
    return h;
  }

  // One dialogue: the lines are chosen as the dialogue goes, from the
  // model's view of it.
  std::string input(const ModelHerd& h, bool verbose) {
    Model model(h, verbose);
    std::string text;
    bool solver = chance(40);
    bool chatty = chance(8);  // runs into the question limit
    int cowCount = static_cast<int>(h.cows.size());
    while (!model.ended) {
      std::string line;
      int r = below(100);
      std::vector<std::string> splits = model.splittingQuestions();
      if (chatty && r < 97) {
        line = validQuestion(h.attributes);
      } else if (solver && !splits.empty() && r < 85) {
        line = splits[below(static_cast<int>(splits.size()))];
      } else if (splits.empty() && solver && r < 90) {
        line = claim(model, cowCount);
      } else if (r < 55) {
        line = validQuestion(h.attributes);
      } else if (r < 70) {
        line = claim(model, cowCount);
      } else if (r < 80) {
        line = mutated(chance(50) ? validQuestion(h.attributes) : claim(model, cowCount));
      } else if (r < 84) {
        line = std::string(250 + below(60), "Q 1XC"[below(5)]);
      } else if (r < 88) {
        break;  // the input ends
      } else {
        line = validQuestion(h.attributes);
      }
      bool last = chance(3) && !line.empty();
      text += line;
      if (!last) text += chance(20) ? "\r\n" : "\n";
      model.step(line.substr(0, 255));
      if (last) break;
    }
    if (chance(20)) text += "Q 1 X\nC 1\n";  // after the end, never read
    return text;
  }

 private:
  static int power3(int n) { return n == 0 ? 1 : 3 * power3(n - 1); }
  std::mt19937 rng_;
};

TEST(ModelTest, GraderMatchesAnIndependentModelOnRandomDialogues) {
  Generator gen(7041);
  for (int round = 0; round < 3000; ++round) {
    ModelHerd h = gen.herd();
    bool verbose = gen.chance(30);
    std::string herdText = gen.herdText(h);
    std::string input = gen.input(h, verbose);

    Model model(h, verbose);
    for (const auto& line : splitLines(input)) model.step(line);
    ASSERT_TRUE(model.ended);

    std::vector<std::string> args;
    if (verbose) args.push_back("-v");
    testing::Outcome o = testing::runGraderOn(herdText, input, args);
    SCOPED_TRACE("round " + std::to_string(round) + "\nherd:\n" + herdText + "input:\n" + input);
    ASSERT_EQ(o.out, model.out);
    ASSERT_EQ(o.result, model.result);
    ASSERT_EQ(o.status, model.status);
    ASSERT_EQ(o.err, "");
  }
}

// Large herds, where the model's minimax would take too long: the model
// takes its counts from the grader's earlier exhaustive search, so every
// trace line (-v), reply and verdict of the grader's fast search is checked
// byte for byte against the old one. HERDKIT_DIALOGUE_HERDS sets the number
// of herds; the sanitizer build, many times slower, runs fewer.
int largeHerdCount() { return herdjudge::testing::herdCount("HERDKIT_DIALOGUE_HERDS", 400, 100); }

TEST(ModelTest, GraderMatchesTheExhaustiveSearchOnDialoguesOverLargeHerds) {
  Generator gen(1211);
  for (int round = 0, herds = largeHerdCount(); round < herds; ++round) {
    ModelHerd h = gen.largeHerd();
    Herd herd;
    herd.cowCount = static_cast<int>(h.cows.size());
    herd.attributeCount = h.attributes;
    for (int k = 0; k < herd.cowCount; ++k)
      for (int a = 0; a < h.attributes; ++a) herd.values[k][a] = h.cows[k][a] - 'X';
    testing::ExhaustiveSearch oracle(buildAnswerMasks(herd), herd.attributeCount);
    CountOf countOf = [&oracle](Mask set) {
      return oracle.questionsLeft({std::uint32_t(set), std::uint32_t(set >> 32)});
    };
    std::string herdText = gen.herdText(h);
    // Two dialogues on each herd, both traced: mostly questions that split
    // the cows still possible, some any valid question, until a claim.
    for (int dialogue = 0; dialogue < 2; ++dialogue) {
      Model model(h, true, countOf);
      std::string input;
      while (!model.ended) {
        std::vector<std::string> splits = model.splittingQuestions();
        std::string line;
        if (splits.empty() || gen.chance(2)) line = gen.claim(model, herd.cowCount);
        else if (gen.chance(25)) line = gen.validQuestion(h.attributes);
        else line = splits[gen.below(static_cast<int>(splits.size()))];
        input += line + "\n";
        model.step(line);
      }
      testing::Outcome o = testing::runGraderOn(herdText, input, {"-v"});
      SCOPED_TRACE("round " + std::to_string(round) + "\nherd:\n" + herdText + "input:\n" + input);
      ASSERT_EQ(o.out, model.out);
      ASSERT_EQ(o.result, model.result);
      ASSERT_EQ(o.status, model.status);
      ASSERT_EQ(o.err, "");
    }
  }
}

}  // namespace
}  // namespace herdjudge

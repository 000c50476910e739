/*
 * The contestant's side of the dialogue. Referee writes flushed lines and reads replies one line
 * at a time. narrowDown repeatedly asks the search's best question and keeps the side of the cow
 * set that matches each reply. runContestant loads the herd, runs the game on standard input and
 * output, and turns any std::exception into one line on standard error with status 2.
 */
#include "play.h"

#include <exception>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace contestant {

void Referee::send(const std::string& line) {
  out_ << line << '\n' << std::flush;
}

bool Referee::readReply(std::string& reply) {
  if (!std::getline(in_, reply)) return false;
  // A trailing carriage return is dropped, so replies sent with CRLF still equal "0" or "1".
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return true;
}

bool Referee::ask(const Question& question) {
  send(questionLine(question));
  std::string reply;
  if (!readReply(reply)) throw std::runtime_error("the grader stopped answering");
  // Any other line, an empty one included, is an error that runContestant reports.
  if (reply == "0" || reply == "1") return reply == "1";
  throw std::runtime_error("unexpected reply \"" + reply + "\" to a question");
}

std::string Referee::claim(int cow) {
  send("C " + std::to_string(cow));
  std::string reply;
  // A claim with no reply after it is not an error; the caller gets an empty string.
  return readReply(reply) ? reply : std::string();
}

int narrowDown(WorstCaseSearch& search, Referee& referee, CowBits cows) {
  while (countCows(cows) > 1) {
    const Question question = search.bestQuestion(cows);
    const CowBits yes = search.yesSide(cows, question);
    // The no side is the rest of `cows`. For example, with cows {1, 2} and a yes side of {1}, the
    // reply "1" leaves {1}; the loop ends and cow 1 is returned.
    cows = referee.ask(question) ? yes : cows & ~yes;
    if (cows == 0) throw std::runtime_error("the answers fit no cow of the herd");
  }
  return firstCow(cows);
}

namespace {

// "-" stands for standard input, where a contest system's validator sends
// the herd ahead of the dialogue; the rest of the herd's last line is
// skipped, so that the first reply read is the grader's.
Herd loadGivenHerd(const std::string& name) {
  if (name != "-") return loadHerd(name);
  Herd herd = readHerd(std::cin, "standard input");
  // Skipping to the end of the line keeps leftover text on the herd's last line from being read as
  // the first reply.
  std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return herd;
}

}  // namespace

int runContestant(const std::string& herdName, const char* programName,
                  const std::function<void(const Herd&, Referee&)>& game) {
  try {
    const Herd herd = loadGivenHerd(herdName);
    Referee referee(std::cin, std::cout);
    game(herd, referee);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << programName << ": " << error.what() << '\n';
    return 2;
  }
}

}  // namespace contestant

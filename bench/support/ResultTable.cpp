#include "bench/support/ResultTable.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace benchrun {

namespace {

std::optional<double> median(std::vector<double> v) {
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string timeText(double s) {
  char buf[64];
  if (s < 1)
    std::snprintf(buf, sizeof buf, "%.1f ms", s * 1000);
  else
    std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

std::string mbText(double mb) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f MB", mb);
  return buf;
}

// The figures of one measurement, one per round, in the order the rounds ran.
using Samples = std::vector<double>;

// Round by round; a figure measured once (the hive's size) stands for every round.
Samples paired(const Samples& a, const Samples& b, double (*op)(double, double)) {
  Samples out;
  if (a.empty() || b.empty()) return out;
  const std::size_t n = a.size() == 1   ? b.size()
                        : b.size() == 1 ? a.size()
                                        : std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(op(a[a.size() == 1 ? 0 : i], b[b.size() == 1 ? 0 : i]));
  return out;
}

Samples minus(const Samples& a, const Samples& b) {
  return paired(a, b, [](double x, double y) { return x - y; });
}

}  // namespace

void ResultTable::declare(const std::string& what) {
  if (std::find(order_.begin(), order_.end(), what) == order_.end()) order_.push_back(what);
}

void ResultTable::add(const std::string& what, const std::string& inst, const ChildResult& r) {
  declare(what);
  Cell& c = cells_[{what, inst}];
  c.seconds.push_back(r.seconds);
  c.rss.push_back(r.maxRssMb);
  for (const auto& [k, v] : r.phases) c.phases[k].push_back(v);
  for (const auto& [k, v] : r.memoryMb) c.memory[k].push_back(v);
}

void ResultTable::fail(const std::string& what, const std::string& inst, const std::string& why) {
  declare(what);
  cells_[{what, inst}].failure = why;
}

void ResultTable::setHiveSize(const std::string& inst, double mb) {
  hiveMb_[inst] = mb;
}

const ResultTable::Cell* ResultTable::cell(const std::string& what, const std::string& inst) const {
  auto it = cells_.find({what, inst});
  return it == cells_.end() ? nullptr : &it->second;
}

std::vector<double> ResultTable::seconds(const std::string& what, const std::string& inst) const {
  const Cell* c = cell(what, inst);
  return c ? c->seconds : Samples{};
}

std::vector<double> ResultTable::rss(const std::string& what, const std::string& inst) const {
  const Cell* c = cell(what, inst);
  return c ? c->rss : Samples{};
}

namespace {

// The figures of that name, if the runs reported any.
Samples named(const std::map<std::string, std::vector<double>>& figures, const std::string& name) {
  auto it = figures.find(name);
  return it == figures.end() ? Samples{} : it->second;
}

}  // namespace

std::vector<double> ResultTable::phase(const std::string& what, const std::string& inst,
                                       const std::string& name) const {
  const Cell* c = cell(what, inst);
  return c ? named(c->phases, name) : Samples{};
}

std::vector<double> ResultTable::memory(const std::string& what, const std::string& inst,
                                        const std::string& name) const {
  const Cell* c = cell(what, inst);
  return c ? named(c->memory, name) : Samples{};
}

std::string ResultTable::why(const std::string& what, const std::string& inst) const {
  const Cell* c = cell(what, inst);
  return c && !c->failure.empty() ? "n/a: " + c->failure : "n/a";
}

void ResultTable::print(const std::vector<std::string>& installations) const {
  const std::string tiny = "tiny";
  const auto header = [&](const char* first) {
    std::printf("\n| %s |", first);
    for (const auto& i : installations) std::printf(" %s |", i.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < installations.size(); ++i) std::printf("---|");
    std::printf("\n");
  };

  header("run (median wall time, peak memory)");
  std::printf("| SOFTWARE hive |");
  for (const auto& i : installations) {
    auto it = hiveMb_.find(i);
    std::printf(" %s |", it == hiveMb_.end() ? "?" : mbText(it->second).c_str());
  }
  std::printf("\n");
  for (const auto& what : order_) {
    std::printf("| %s |", what.c_str());
    for (const auto& i : installations) {
      const auto s = median(seconds(what, i));
      const auto m = median(rss(what, i));
      if (s && m)
        std::printf(" %s, %s |", timeText(*s).c_str(), mbText(*m).c_str());
      else
        std::printf(" %s |", why(what, i).c_str());
    }
    std::printf("\n");
  }

  using Figure = std::function<Samples(const std::string&)>;
  struct Row {
    std::string title;
    Figure ours, floor;
    bool memory = false;
  };
  const auto total = [this](const std::string& what) {
    return Figure([this, what](const std::string& i) { return seconds(what, i); });
  };
  const auto aboveTiny = [this, tiny](const std::string& what) {
    return Figure([this, what, tiny](const std::string& i) {
      return minus(seconds(what, i), seconds(what, tiny));
    });
  };
  const auto inChild = [this](const std::string& what, const std::string& name) {
    return Figure([this, what, name](const std::string& i) { return phase(what, i, name); });
  };
  const auto peak = [this](const std::string& what) {
    return Figure([this, what](const std::string& i) { return rss(what, i); });
  };
  const auto hive = Figure([this](const std::string& i) {
    auto it = hiveMb_.find(i);
    return it == hiveMb_.end() ? Samples{} : Samples{it->second};
  });
  const auto window = aboveTiny("window");
  std::vector<Row> rows{
      {"list the first page above start-up (window minus tiny window) : reglookup of the BHO key",
       window, total("floor_reglookup_bho_key")},
      {"the same : own reader reading the pages it needs, same reads", window,
       total("floor_read_list")},
      {"the same : own reader over a mapping, same reads", window, total("floor_mapped_list")},
      {"the same : bare hivex, same reads", window, total("floor_hivex_list")},
      {"the same : cat of the three hives", window, total("floor_cat_hives")},
      {"every add-on page above start-up (minus tiny) : own reader (pages), BHO page's reads",
       aboveTiny("pages_all"), total("floor_read_list")},
      {"peak memory while listing (window) : reglookup of the BHO key", peak("window"),
       peak("floor_reglookup_bho_key"), true},
      {"the same : SOFTWARE hive size", peak("window"), hive, true},
      {"the same : own reader (pages)", peak("window"), peak("floor_read_list"), true},
      {"the same : own reader over a mapping", peak("window"), peak("floor_mapped_list"), true},
      {"block one helper object (its phase in the run) : fsync'd copy of the two hives",
       inChild("block", "block"), total("floor_copy_fsync")},
      {"block run minus BHO page run : fsync'd copy of the two hives",
       Figure([this](const std::string& i) {
         return minus(seconds("block", i), seconds("page_bho", i));
       }),
       total("floor_copy_fsync")},
      {"unblock one helper object (its phase in the run) : fsync'd copy of the two hives",
       inChild("unblock", "unblock"), total("floor_copy_fsync")},
      {"remove one helper object (its phase in the run; SOFTWARE only) : the same copy",
       inChild("remove", "remove"), total("floor_copy_fsync")},
      {"snapshot above start-up (minus tiny) : bare hivex reads of the 13 keys, to a file",
       aboveTiny("snapshot"), total("floor_hivex_snapshot")},
      {"the same : own reader (pages), same reads", aboveTiny("snapshot"),
       total("floor_read_snapshot")},
      {"the same : reglookup of the 13 keys, one run each", aboveTiny("snapshot"),
       total("floor_reglookup_snapshot_keys")},
  };
  // Every page on its own, beside reglookup of the keys it lists from.
  for (const auto& what : order_) {
    if (what.rfind("page_", 0) != 0) continue;
    const std::string page = what.substr(5);
    rows.push_back(
        {"list the " + page + " page alone above start-up (minus tiny) : reglookup of its keys",
         aboveTiny(what), total("floor_reglookup_" + page)});
    // Phases inside the runs, without the processes' start-up: the installation opened and
    // the page listed, against the bare reader's hives opened and the same reads made; each less
    // the same on the tiny installation (the page's own fixed cost, its widgets, is not a lookup).
    const Figure opened = Figure([this, what, page](const std::string& i) {
      Samples open = phase(what, i, "installation"), list = phase(what, i, "list_" + page);
      return paired(open, list, [](double x, double y) { return x + y; });
    });
    const Figure bare = inChild("floor_mapped_" + page, "list");
    rows.push_back({"list the " + page +
                        " page (opening and listing, in the run, minus tiny) : bare " +
                        "lookup (own mapped reader, the page's reads of its keys, opening "
                        "included, minus tiny)",
                    Figure([=](const std::string& i) { return minus(opened(i), opened(tiny)); }),
                    Figure([=](const std::string& i) { return minus(bare(i), bare(tiny)); })});
  }
  header("ours : floor (medians) = ratio, median [min-max] of the rounds' ratios");
  for (const auto& row : rows) {
    std::printf("| %s |", row.title.c_str());
    for (const auto& i : installations) {
      if (i == tiny) {
        std::printf(" (start-up) |");
        continue;
      }
      const Samples ours = row.ours(i), floor = row.floor(i);
      const auto a = median(ours), b = median(floor);
      if (!a || !b) {
        std::printf(" n/a |");
        continue;
      }
      const auto text = row.memory ? mbText : timeText;
      // Each round's ratio: ours against the floor measured in the same round.
      Samples ratios = paired(ours, floor, [](double x, double y) { return x / y; });
      std::sort(ratios.begin(), ratios.end());
      // A figure above start-up may come out below it in a round on a busy machine: its ratio
      // then is below zero, and shown so.
      if (*b > 0 && !ratios.empty())
        std::printf(" %s : %s = %.2fx [%.2f-%.2f] |", text(*a).c_str(), text(*b).c_str(),
                    *median(ratios), ratios.front(), ratios.back());
      else
        std::printf(" %s : %s |", text(*a).c_str(), text(*b).c_str());
    }
    std::printf("\n");
  }

  // A change's peak against the listing's: the program's own (VmHWM), and that of the process
  // that reads the new version back with hivex (the largest of the run's child processes).
  header("peak memory of a change (medians): the program, above the BHO page's run; read-back");
  for (const char* change : {"block", "unblock", "remove"}) {
    std::printf("| %s |", change);
    for (const auto& i : installations) {
      const auto ours = median(rss(change, i)), listing = median(rss("page_bho", i));
      const auto readBack = median(memory(change, i, "children_peak"));
      if (!ours || !listing) {
        std::printf(" n/a |");
        continue;
      }
      std::printf(" %s, %+.0f MB above %s; read-back process %s |", mbText(*ours).c_str(),
                  *ours - *listing, mbText(*listing).c_str(),
                  readBack ? mbText(*readBack).c_str() : "n/a");
    }
    std::printf("\n");
  }

  header("resident memory of the window run, right after the first page is listed");
  for (const auto& [title, name] :
       {std::pair<const char*, const char*>{"anonymous (heap)", "listed_anon"},
        {"mapped files (hives, program, libraries)", "listed_file"}}) {
    std::printf("| %s |", title);
    for (const auto& i : installations) {
      const auto m = median(memory("window", i, name));
      std::printf(" %s |", m ? mbText(*m).c_str() : "n/a");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace benchrun

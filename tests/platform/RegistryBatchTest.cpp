// What a batch means on any backend: batches nest and only the outermost end commits; a cancel at
// any depth drops the whole batch; an exception unwinding through a scope cancels it; a failed
// commit is raised and leaves no batch open.
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/registry/MemoryRegistry.h"
#include "platform/registry/RegistryBackend.h"

namespace {

class CountingBackend : public reg::MemoryRegistry {
 public:
  int begun = 0, commits = 0, drops = 0;
  bool failCommit = false;

 protected:
  void batchBegun() override { ++begun; }
  void commitChanges() override {
    ++commits;
    if (failCommit) throw reg::RegistryError(msg::Message::value("disk full"));
  }
  void dropChanges() override { ++drops; }
};

struct Counts {
  int begun, commits, drops;
  bool operator==(const Counts&) const = default;
};
Counts counts(const CountingBackend& b) {
  return {b.begun, b.commits, b.drops};
}
void PrintTo(const Counts& c, std::ostream* os) {
  *os << "begun " << c.begun << ", committed " << c.commits << ", dropped " << c.drops;
}

TEST(RegistryBatch, NestedBatchesCommitOnceAtTheOutermostEnd) {
  CountingBackend b;
  EXPECT_FALSE(b.batchOpen());
  {
    reg::BatchScope outer(b);
    {
      reg::BatchScope inner(b);
      EXPECT_TRUE(b.batchOpen());
    }
    EXPECT_EQ(counts(b), (Counts{1, 0, 0}));
    EXPECT_TRUE(b.batchOpen());
  }
  EXPECT_EQ(counts(b), (Counts{1, 1, 0}));
  EXPECT_FALSE(b.batchOpen());
}

TEST(RegistryBatch, ACancelAtAnyDepthDropsTheWholeBatch) {
  CountingBackend b;
  {
    reg::BatchScope outer(b);
    {
      reg::BatchScope inner(b);
      inner.cancel();
    }
    EXPECT_TRUE(b.batchOpen());
  }
  EXPECT_EQ(counts(b), (Counts{1, 0, 1}));
  // The next batch starts afresh.
  { reg::BatchScope again(b); }
  EXPECT_EQ(counts(b), (Counts{2, 1, 1}));
}

TEST(RegistryBatch, AnExceptionCancelsTheBatchItLeaves) {
  CountingBackend b;
  EXPECT_THROW(
      {
        reg::BatchScope batch(b);
        throw std::runtime_error("half-way");
      },
      std::runtime_error);
  EXPECT_EQ(counts(b), (Counts{1, 0, 1}));
  EXPECT_FALSE(b.batchOpen());

  // Caught inside an outer batch: that batch is cancelled too.
  {
    reg::BatchScope outer(b);
    try {
      reg::BatchScope inner(b);
      throw std::runtime_error("half-way");
    } catch (const std::runtime_error&) {
    }
  }
  EXPECT_EQ(counts(b), (Counts{2, 0, 2}));
}

TEST(RegistryBatch, CommitEndsTheBatchAtOnceAndAFailureIsRaised) {
  CountingBackend b;
  {
    reg::BatchScope batch(b);
    batch.commit();
    EXPECT_EQ(counts(b), (Counts{1, 1, 0}));
    EXPECT_FALSE(b.batchOpen());
  }
  EXPECT_EQ(counts(b), (Counts{1, 1, 0}));

  b.failCommit = true;
  EXPECT_THROW({ reg::BatchScope batch(b); }, reg::RegistryError);
  EXPECT_FALSE(b.batchOpen());
  EXPECT_EQ(counts(b), (Counts{2, 2, 0}));
}

}  // namespace

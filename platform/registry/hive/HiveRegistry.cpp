#include "platform/registry/HiveRegistry.h"
#include "platform/messages/MessageIds.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/registry/RegistryConstants.h"
#include "platform/registry/hive/HiveFile.h"
#include "platform/registry/hive/HiveLock.h"
#include "platform/text/CaseFold.h"

namespace reg {

using hive::HiveFile;
using hive::Node;

class HiveRegistry::Impl {
 public:
  Impl(HiveRegistry& owner, const HiveFiles& files)
      : owner(owner),
        software(std::make_unique<HiveFile>(files.software, locks, files.readOnly)),
        ntuser(std::make_unique<HiveFile>(files.ntuser, locks, files.readOnly)),
        usrclass(files.usrclass.empty()
                     ? nullptr
                     : std::make_unique<HiveFile>(files.usrclass, locks, files.readOnly)) {
    // Two roots over one file would each commit their own copy over the other's changes.
    std::vector<std::pair<HiveFile*, hive::FileIdentity>> seen;
    for (HiveFile* f : {software.get(), ntuser.get(), usrclass.get()}) {
      hive::FileIdentity st;
      if (!f || !hive::identifyPlace(hive::realPath(f->path()), st)) continue;
      for (const auto& [other, ost] : seen)
        if (ost.volume == st.volume && ost.index == st.index)
          throw RegistryError({msg::id::HiveForTwoRoots, f->path(), other->path()});
      seen.emplace_back(f, st);
    }
  }

  HiveRegistry& owner;
  hive::FolderLocks locks;  // before the files: they are opened under it and closed before it
  std::unique_ptr<HiveFile> software;
  std::unique_ptr<HiveFile> ntuser;
  std::unique_ptr<HiveFile> usrclass;
  std::vector<HiveFile*> changeOrder;  // the changed hives, in the order of their first change
  bool heldMade = false;               // the held writes are among the changes not yet committed
  CommitHook hook;

  std::vector<HiveFile*> files() const {
    std::vector<HiveFile*> out{software.get(), ntuser.get()};
    if (usrclass) out.push_back(usrclass.get());
    return out;
  }

  // The hive a change under root\path goes to; null when there is none.
  HiveFile* fileFor(std::uint32_t root, const std::vector<std::string>& parts) const;

  // Drops the changes of every hive.
  void discardAll() {
    changeOrder.clear();
    for (HiveFile* f : files()) f->discard();
    heldMade = false;  // they stay held
  }

  // Before the first change since the last commit: the held writes go into the same commit.
  // They take no place in the order of the change's hives (see commitAll).
  void beforeChange() {
    if (!heldMade && !owner.makingHeldWrites()) heldMade = owner.makeHeldWrites();
  }

  // Commits every changed hive, in the order of their first change. A move copies the
  // registration before it deletes the original, so the hive that receives it is written before
  // the one that loses it: should the second commit fail, the registration is in both places,
  // never in neither. At the first failure the changes of the hives after it are dropped, and
  // the failure is raised.
  void commitAll() {
    std::vector<HiveFile*> order;
    order.swap(changeOrder);
    for (HiveFile* f : files())
      if (f->dirty() && std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
    const bool withHeld = heldMade;
    heldMade = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
      try {
        order[i]->commit(hook);
      } catch (const RegistryError&) {
        for (std::size_t j = i + 1; j < order.size(); ++j) order[j]->discard();
        throw;  // the held writes were dropped with the change: made with the next one
      }
    }
    // Committed, or refused by a hive that cannot take them: not held again.
    if (withHeld) owner.forgetHeldWrites();
  }

  // Called after every change: notes which hives it changed, and commits now unless a batch is
  // open.
  void changed() {
    if (owner.makingHeldWrites()) return;  // made with the change that follows
    for (HiveFile* f : files())
      if (f->dirty() && std::find(changeOrder.begin(), changeOrder.end(), f) == changeOrder.end())
        changeOrder.push_back(f);
    if (!owner.batchOpen()) commitAll();
  }
};

namespace {

using Impl = HiveRegistry::Impl;

class HiveKey : public BackendKey {
 public:
  HiveKey(Impl& impl, std::shared_ptr<Node> node) : impl_(impl), node_(std::move(node)) {}

  std::vector<std::string> subkeyNames() const override { return file().childNames(*node_); }
  std::vector<std::string> valueNames() const override { return file().valueNames(*node_); }
  std::optional<RegValue> readStoredValue(const std::string& name) const override {
    return file().readValue(*node_, name);
  }
  bool writeStoredValue(const std::string& name, const RegValue& value) override {
    impl_.beforeChange();
    const bool ok = file().writeValue(*node_, name, value);
    if (ok) impl_.changed();
    return ok;
  }
  bool deleteValue(const std::string& name) override {
    if (!file().readValue(*node_, name)) return false;
    impl_.beforeChange();
    const bool ok = file().deleteValue(*node_, name);
    if (ok) impl_.changed();
    return ok;
  }
  std::unique_ptr<BackendKey> openSubKey(const std::string& name, bool create) override;
  std::unique_ptr<BackendKey> openLinkSubKey(const std::string& name) override;
  std::optional<KeyAttributes> attributes() const override { return file().attributes(*node_); }
  std::unique_ptr<BackendKey> createSubKey(const std::string& name,
                                           const KeyAttributes& attributes) override;
  bool deleteSubKey(const std::string& name) override {
    if (!file().child(*node_, name)) return false;
    impl_.beforeChange();
    const bool ok = file().deleteChild(*node_, name);
    if (ok) impl_.changed();
    return ok;
  }
  std::optional<std::uint64_t> lastWriteTime() const override {
    return file().lastWriteTime(*node_);
  }

 private:
  HiveFile& file() const { return *node_->file; }
  Impl& impl_;
  std::shared_ptr<Node> node_;
};

// A key of HKEY_CLASSES_ROOT: the user's classes key over the machine's; either may be absent.
class ClassesKey : public BackendKey {
 public:
  ClassesKey(Impl& impl, std::shared_ptr<Node> user, std::shared_ptr<Node> machine)
      : impl_(impl), user_(std::move(user)), machine_(std::move(machine)) {}

  std::vector<std::string> subkeyNames() const override {
    std::map<std::string, std::string, text::UnitOrder> merged;  // upper-case name -> name
    for (const auto& side : {user_, machine_}) {
      if (!side) continue;
      for (const auto& [folded, child] : side->file->children(*side))
        merged.emplace(folded, child.name);
    }
    std::vector<std::string> names;
    names.reserve(merged.size());
    for (auto& [_, name] : merged) names.push_back(std::move(name));
    return names;
  }
  std::vector<std::string> valueNames() const override {
    std::vector<std::string> names;
    if (user_) names = user_->file->valueNames(*user_);
    if (machine_) {
      for (auto& n : machine_->file->valueNames(*machine_)) {
        bool shadowed = false;
        for (const auto& u : names) shadowed = shadowed || text::sameName(u, n);
        if (!shadowed) names.push_back(std::move(n));
      }
    }
    return names;
  }
  std::optional<RegValue> readStoredValue(const std::string& name) const override {
    if (user_)
      if (auto v = user_->file->readValue(*user_, name)) return v;
    if (machine_) return machine_->file->readValue(*machine_, name);
    return std::nullopt;
  }
  bool writeStoredValue(const std::string& name, const RegValue& value) override {
    const auto& target = user_ && !user_->deleted ? user_ : machine_;
    if (!target) return false;
    impl_.beforeChange();
    const bool ok = target->file->writeValue(*target, name, value);
    if (ok) impl_.changed();
    return ok;
  }
  bool deleteValue(const std::string& name) override {
    if (!readStoredValue(name)) return false;
    impl_.beforeChange();
    bool any = false;
    for (const auto& side : {user_, machine_})
      if (side && side->file->deleteValue(*side, name)) any = true;
    if (any) impl_.changed();
    return any;
  }
  std::unique_ptr<BackendKey> openSubKey(const std::string& name, bool create) override;
  // The user's key where it is, as values are read.
  std::optional<KeyAttributes> attributes() const override {
    if (user_) return user_->file->attributes(*user_);
    if (machine_) return machine_->file->attributes(*machine_);
    return std::nullopt;
  }
  std::unique_ptr<BackendKey> createSubKey(const std::string& name,
                                           const KeyAttributes& attributes) override {
    return createSubKey(name, true, &attributes);
  }
  bool deleteSubKey(const std::string& name) override {
    impl_.beforeChange();
    bool any = false;
    for (const auto& side : {user_, machine_})
      if (side && side->file->deleteChild(*side, name)) any = true;
    if (any) impl_.changed();
    return any;
  }
  // The later of the two keys' times: the merged key changed when either did.
  std::optional<std::uint64_t> lastWriteTime() const override {
    std::optional<std::uint64_t> latest;
    for (const auto& side : {user_, machine_}) {
      if (!side) continue;
      if (auto t = side->file->lastWriteTime(*side); t && (!latest || *t > *latest)) latest = t;
    }
    return latest;
  }

 private:
  std::unique_ptr<BackendKey> createSubKey(const std::string& name, bool create,
                                           const KeyAttributes* attributes);
  Impl& impl_;
  std::shared_ptr<Node> user_;
  std::shared_ptr<Node> machine_;
};

// Commits the keys made while opening, also when the opening stops half-way.
class CreationCommit {
 public:
  explicit CreationCommit(Impl& impl) : impl_(impl) {}
  void made() { made_ = true; }
  // Raises a failed commit; returns the key.
  std::unique_ptr<BackendKey> done(std::unique_ptr<BackendKey> key) {
    if (made_) {
      made_ = false;
      impl_.changed();
    }
    return key;
  }
  ~CreationCommit() {
    if (made_) {
      try {
        impl_.changed();
      } catch (...) {  // only reached while another error is on its way out
      }
    }
  }

 private:
  Impl& impl_;
  bool made_ = false;
};

bool named(const std::string& part, const char* upper) {
  return text::upperCase(part) == upper;
}

// One step down the user's file tree: the child `name` of `node`, made when missing and `create`.
std::shared_ptr<Node> step(Impl& impl, HiveFile& file, Node& node, const std::string& name,
                           bool create, CreationCommit& commit,
                           const KeyAttributes* attributes = nullptr) {
  if (auto next = file.child(node, name)) return next;
  if (!create) return nullptr;
  impl.beforeChange();  // which may make the key itself
  if (auto next = file.child(node, name)) return next;
  auto made = file.addChild(node, name, attributes);
  if (made) commit.made();
  return made;
}

// Where a link key leads, as Windows opens it: a target in the SOFTWARE hive is followed (a link
// to a link too, a few deep). One the program cannot follow (another user's hive, a hive it does
// not open, a target that is missing) is looked through as no key at all, and a change through
// it is refused: nothing is written into the link's own node in its place.
std::shared_ptr<Node> follow(Impl& impl, std::shared_ptr<Node> node, bool create) {
  static const std::string machine = "\\REGISTRY\\MACHINE\\SOFTWARE";
  for (int depth = 0; node && node->file->isLink(*node); ++depth) {
    std::string target;
    if (auto v = node->file->readValue(*node, "SymbolicLinkValue"); v && v->type == REG_LINK) {
      const RegValue text = textValue(RegValue{REG_SZ, v->data});
      target.assign(text.data.begin(), text.data.end());
      while (!target.empty() && target.back() == '\0') target.pop_back();
    }
    std::shared_ptr<Node> next;
    if (depth < 16 && target.size() >= machine.size() &&
        text::sameName(std::string_view(target).substr(0, machine.size()), machine) &&
        (target.size() == machine.size() || target[machine.size()] == '\\')) {
      next = impl.software->root();
      for (const auto& part : splitPath(target.substr(machine.size())))
        if (next) next = impl.software->child(*next, part);
    }
    if (!next) {
      if (create) throw RegistryError({msg::id::LinkLeadsOut, target});
      return nullptr;
    }
    node = std::move(next);
  }
  return node;
}

std::unique_ptr<BackendKey> openInHive(Impl& impl, HiveFile& file,
                                       const std::vector<std::string>& parts, std::size_t first,
                                       bool create) {
  CreationCommit commit(impl);
  auto node = file.root();
  for (std::size_t i = first; i < parts.size() && node; ++i)
    node = follow(impl, step(impl, *node->file, *node, parts[i], create, commit), create);
  return commit.done(node ? std::make_unique<HiveKey>(impl, node) : nullptr);
}

// One step down HKEY_CLASSES_ROOT: the child `name` in the user's and the machine's classes. A new
// key is made in the machine's classes when the parent is there, else in the user's.
bool classesStep(Impl& impl, std::shared_ptr<Node>& user, std::shared_ptr<Node>& machine,
                 const std::string& name, bool create, CreationCommit& commit,
                 const KeyAttributes* attributes = nullptr) {
  HiveFile& machineFile = *impl.software;
  HiveFile* userFile = impl.usrclass.get();
  auto u = user && userFile ? userFile->child(*user, name) : nullptr;
  auto m = machine ? machineFile.child(*machine, name) : nullptr;
  if (!u && !m && create) {
    impl.beforeChange();  // which may make the key itself
    u = user && userFile ? userFile->child(*user, name) : nullptr;
    m = machine ? machineFile.child(*machine, name) : nullptr;
  }
  if (!u && !m) {
    if (!create) return false;
    if (machine) {
      m = machineFile.addChild(*machine, name, attributes);
    } else if (user && userFile) {
      u = userFile->addChild(*user, name, attributes);
    }
    if (!u && !m) return false;
    commit.made();
  }
  user = std::move(u);
  machine = std::move(m);
  return true;
}

std::unique_ptr<BackendKey> openClasses(Impl& impl, const std::vector<std::string>& parts,
                                        bool create) {
  CreationCommit commit(impl);
  HiveFile& machineFile = *impl.software;
  HiveFile* userFile = impl.usrclass.get();
  std::shared_ptr<Node> user = userFile ? userFile->root() : nullptr;
  std::shared_ptr<Node> machine = machineFile.child(*machineFile.root(), "Classes");
  if (!user && !machine && create) {
    impl.beforeChange();
    machine = machineFile.child(*machineFile.root(), "Classes");
  }
  if (!user && !machine && create) {
    machine = machineFile.addChild(*machineFile.root(), "Classes");
    if (!machine) return commit.done(nullptr);
    commit.made();
  }
  for (const auto& part : parts)
    if (!classesStep(impl, user, machine, part, create, commit)) return commit.done(nullptr);
  return commit.done(std::make_unique<ClassesKey>(impl, user, machine));
}

std::unique_ptr<BackendKey> HiveKey::openSubKey(const std::string& name, bool create) {
  // HKEY_CURRENT_USER\Software\Classes is the root of the user's classes hive.
  if (impl_.usrclass && named(name, "CLASSES") && node_->file == impl_.ntuser.get() &&
      node_ == impl_.ntuser->child(*impl_.ntuser->root(), "Software"))
    return std::make_unique<HiveKey>(impl_, impl_.usrclass->root());
  CreationCommit commit(impl_);
  auto child = follow(impl_, step(impl_, file(), *node_, name, create, commit), create);
  return commit.done(child ? std::make_unique<HiveKey>(impl_, child) : nullptr);
}

std::unique_ptr<BackendKey> HiveKey::openLinkSubKey(const std::string& name) {
  if (impl_.usrclass && named(name, "CLASSES") && node_->file == impl_.ntuser.get() &&
      node_ == impl_.ntuser->child(*impl_.ntuser->root(), "Software"))
    return std::make_unique<HiveKey>(impl_, impl_.usrclass->root());
  auto child = file().child(*node_, name);
  return child ? std::make_unique<HiveKey>(impl_, child) : nullptr;
}

std::unique_ptr<BackendKey> ClassesKey::openSubKey(const std::string& name, bool create) {
  return createSubKey(name, create, nullptr);
}

std::unique_ptr<BackendKey> ClassesKey::createSubKey(const std::string& name, bool create,
                                                     const KeyAttributes* attributes) {
  CreationCommit commit(impl_);
  auto user = user_;
  auto machine = machine_;
  if (!classesStep(impl_, user, machine, name, create, commit, attributes))
    return commit.done(nullptr);
  return commit.done(std::make_unique<ClassesKey>(impl_, user, machine));
}

std::unique_ptr<BackendKey> HiveKey::createSubKey(const std::string& name,
                                                  const KeyAttributes& attributes) {
  // An existing key keeps its own; so does the root of the user's classes hive.
  const bool classesRoot = impl_.usrclass && named(name, "CLASSES") &&
                           node_->file == impl_.ntuser.get() &&
                           node_ == impl_.ntuser->child(*impl_.ntuser->root(), "Software");
  if (classesRoot || attributes.empty() || file().child(*node_, name))
    return openSubKey(name, true);
  CreationCommit commit(impl_);
  auto child = step(impl_, file(), *node_, name, true, commit, &attributes);
  return commit.done(child ? std::make_unique<HiveKey>(impl_, child) : nullptr);
}

}  // namespace

HiveRegistry::HiveRegistry(const HiveFiles& files) : impl_(std::make_unique<Impl>(*this, files)) {
  setOpenedReadOnly(files.readOnly);
}

msg::Message HiveRegistry::knownRefusal() {
  for (HiveFile* f : {impl_->ntuser.get(), impl_->software.get(), impl_->usrclass.get()})
    if (f && !f->knownRefusal().empty()) return f->knownRefusal();
  return {};
}

HiveRegistry::~HiveRegistry() = default;

std::unique_ptr<BackendKey> HiveRegistry::openKey(std::uint32_t root, const std::string& path,
                                                  bool create) {
  const auto parts = splitPath(path);
  switch (root) {
    case HKEY_LOCAL_MACHINE:
      // Only the SOFTWARE subtree of the machine's registry is held in a hive here.
      if (parts.empty() || !named(parts[0], "SOFTWARE")) return nullptr;
      return openInHive(*impl_, *impl_->software, parts, 1, create);
    case HKEY_CURRENT_USER:
      if (impl_->usrclass && parts.size() >= 2 && named(parts[0], "SOFTWARE") &&
          named(parts[1], "CLASSES"))
        return openInHive(*impl_, *impl_->usrclass, parts, 2, create);
      return openInHive(*impl_, *impl_->ntuser, parts, 0, create);
    case HKEY_CLASSES_ROOT:
      return openClasses(*impl_, parts, create);
    default:
      return nullptr;
  }
}

void HiveRegistry::commitChanges() {
  impl_->commitAll();
}

void HiveRegistry::dropChanges() {
  impl_->discardAll();
}

HiveFile* HiveRegistry::Impl::fileFor(std::uint32_t root,
                                      const std::vector<std::string>& parts) const {
  switch (root) {
    case HKEY_LOCAL_MACHINE:
      return !parts.empty() && named(parts[0], "SOFTWARE") ? software.get() : nullptr;
    case HKEY_CURRENT_USER:
      if (usrclass && parts.size() >= 2 && named(parts[0], "SOFTWARE") &&
          named(parts[1], "CLASSES"))
        return usrclass.get();
      return ntuser.get();
    default:
      return nullptr;
  }
}

msg::Message HiveRegistry::changeRefusal(std::uint32_t root, const std::string& path) {
  const auto parts = splitPath(path);
  if (root == HKEY_CLASSES_ROOT) {
    // New keys and values may go to either classes hive.
    for (HiveFile* f : {impl_->usrclass.get(), impl_->software.get()})
      if (f && !f->prepareChange().empty()) return f->prepareChange();
    return {};
  }
  HiveFile* f = impl_->fileFor(root, parts);
  if (!f) return {msg::id::KeyOutsideHives, path};
  return f->prepareChange();
}

std::vector<std::string> HiveRegistry::recoveredHives() const {
  std::vector<std::string> out;
  for (HiveFile* f : impl_->files()) {
    if (f->recoveredFrom().empty()) continue;
    const std::string& path = f->path();
    out.push_back(path.substr(path.find_last_of('/') + 1) + " (" + f->recoveredFrom() + ")");
  }
  return out;
}

std::size_t HiveRegistry::leftoversRemoved() const {
  std::size_t n = 0;
  for (HiveFile* f : impl_->files()) n += f->leftoversRemoved();
  return n;
}

void HiveRegistry::setCommitHook(CommitHook hook) {
  impl_->hook = std::move(hook);
}

}  // namespace reg

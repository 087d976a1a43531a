#include "gis_reader/reader_sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace tarvelin::gis_reader {

namespace {

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

bool RefuseAll(scmp_filter_ctx filter, std::initializer_list<int> calls, int errnum) {
    for (const int call : calls) {
        if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(errnum), call, 0) != 0) {
            return false;
        }
    }
    return true;
}

bool AddRules(scmp_filter_ctx filter) {
    // Network: no socket of any family, and none of the calls that use one.
    bool added = RefuseAll(filter,
                           {SCMP_SYS(socket), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(listen),
                            SCMP_SYS(accept), SCMP_SYS(accept4)},
                           EACCES);
    // io_uring performs calls of its own that no rule sees; refused as unknown, so that
    // callers use the plain calls.
    added = added && RefuseAll(filter, {SCMP_SYS(io_uring_setup)}, ENOSYS);
    // Other processes: their memory and descriptors, and namespaces to leave the rules in.
    added = added && RefuseAll(filter,
                               {SCMP_SYS(process_vm_writev), SCMP_SYS(process_vm_readv),
                                SCMP_SYS(pidfd_getfd), SCMP_SYS(unshare), SCMP_SYS(setns)},
                               EPERM);
    // What Landlock leaves open: a file's metadata, and truncation by name before its third
    // version. A copy into the scratch folder sets its mode through the new file's descriptor,
    // so fchmod stays.
    added =
        added && RefuseAll(filter,
                           {SCMP_SYS(chmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(fchown),
                            SCMP_SYS(lchown), SCMP_SYS(fchownat), SCMP_SYS(utime), SCMP_SYS(utimes),
                            SCMP_SYS(utimensat), SCMP_SYS(futimesat), SCMP_SYS(setxattr),
                            SCMP_SYS(lsetxattr), SCMP_SYS(fsetxattr), SCMP_SYS(removexattr),
                            SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr), SCMP_SYS(truncate)},
                           EACCES);
#ifndef TARVELIN_SANITIZE
    // The sanitizers trace their own threads for the leak check and run the symbolizer.
    added = added && RefuseAll(filter, {SCMP_SYS(ptrace)}, EPERM) &&
            RefuseAll(filter, {SCMP_SYS(execve), SCMP_SYS(execveat)}, EACCES);
#endif
    return added;
}

// The file system rights Landlock of `abi` knows that change something.
std::uint64_t WritingRights(int abi) {
    std::uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                           LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                           LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                           LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                           LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2) {
        rights |= LANDLOCK_ACCESS_FS_REFER;
    }
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) {
        rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    }
#endif
    return rights;
}

// Writes beneath `scratch` only, where the kernel has Landlock; elsewhere nothing changes.
void RestrictWritesTo(const std::filesystem::path& scratch) {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return;
    }
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = WritingRights(static_cast<int>(abi));
    const int rules =
        static_cast<int>(::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0) {
        return;
    }
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = ruleset.handled_access_fs;
    beneath.parent_fd = ::open(scratch.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Without the folder nothing at all may be written.
    if (beneath.parent_fd >= 0) {
        static_cast<void>(
            ::syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0));
        ::close(beneath.parent_fd);
    }
    static_cast<void>(::syscall(SYS_landlock_restrict_self, rules, 0));
    ::close(rules);
}

}  // namespace

bool EnterReaderSandbox(const std::filesystem::path& scratch) {
    // Both need it of an unprivileged process.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
#ifndef TARVELIN_SANITIZE
    RestrictWritesTo(scratch);
#else
    static_cast<void>(scratch);
#endif
    // Everything else is allowed; a call of another architecture (i386 through int 0x80) kills
    // the process, libseccomp's default, so that no rule can be passed by.
    const Filter filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
    return filter != nullptr && AddRules(filter.get()) && seccomp_load(filter.get()) == 0;
}

}  // namespace tarvelin::gis_reader

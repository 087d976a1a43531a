#include "gis_reader/reader_sandbox.h"

#include <fcntl.h>
#include <seccomp.h>

#include <cerrno>
#include <initializer_list>
#include <memory>

namespace tarvelin::gis_reader {

namespace {

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

bool Refuse(scmp_filter_ctx filter, int call, int errnum) {
    return seccomp_rule_add(filter, SCMP_ACT_ERRNO(errnum), call, 0) == 0;
}

// Opens of `call` whose flags (argument `flagsArg`) ask for writing, creating or truncating.
bool RefuseWritingOpens(scmp_filter_ctx filter, int call, unsigned flagsArg) {
    const auto masked = [flagsArg](scmp_datum_t mask, scmp_datum_t value) {
        return scmp_arg_cmp{flagsArg, SCMP_CMP_MASKED_EQ, mask, value};
    };
    for (const scmp_arg_cmp test : {masked(O_ACCMODE, O_WRONLY), masked(O_ACCMODE, O_RDWR),
                                    masked(O_CREAT, O_CREAT), masked(O_TRUNC, O_TRUNC)}) {
        if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 1, test) != 0) {
            return false;
        }
    }
    return true;
}

bool RefuseAll(scmp_filter_ctx filter, std::initializer_list<int> calls, int errnum) {
    for (const int call : calls) {
        if (!Refuse(filter, call, errnum)) {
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
    // Calls whose effects these rules cannot see: io_uring performs opens of its own, openat2
    // keeps its flags out of reach; refused as unknown, so that callers use the plain calls.
    added = added && RefuseAll(filter, {SCMP_SYS(io_uring_setup), SCMP_SYS(openat2)}, ENOSYS);
    // Other processes: their memory and descriptors, and leaving these rules in a namespace.
    added = added && RefuseAll(filter,
                               {SCMP_SYS(process_vm_writev), SCMP_SYS(process_vm_readv),
                                SCMP_SYS(pidfd_getfd), SCMP_SYS(unshare), SCMP_SYS(setns)},
                               EPERM);
#ifndef TARVELIN_SANITIZE
    // The sanitizers trace their own threads for the leak check.
    added = added && Refuse(filter, SCMP_SYS(ptrace), EPERM);
    added = added && RefuseWritingOpens(filter, SCMP_SYS(open), 1) &&
            RefuseWritingOpens(filter, SCMP_SYS(openat), 2);
    added =
        added &&
        RefuseAll(filter, {SCMP_SYS(creat),       SCMP_SYS(rename),       SCMP_SYS(renameat),
                           SCMP_SYS(renameat2),   SCMP_SYS(link),         SCMP_SYS(linkat),
                           SCMP_SYS(symlink),     SCMP_SYS(symlinkat),    SCMP_SYS(unlink),
                           SCMP_SYS(unlinkat),    SCMP_SYS(mkdir),        SCMP_SYS(mkdirat),
                           SCMP_SYS(rmdir),       SCMP_SYS(mknod),        SCMP_SYS(mknodat),
                           SCMP_SYS(truncate),    SCMP_SYS(chmod),        SCMP_SYS(fchmod),
                           SCMP_SYS(fchmodat),    SCMP_SYS(chown),        SCMP_SYS(fchown),
                           SCMP_SYS(lchown),      SCMP_SYS(fchownat),     SCMP_SYS(utime),
                           SCMP_SYS(utimes),      SCMP_SYS(utimensat),    SCMP_SYS(futimesat),
                           SCMP_SYS(setxattr),    SCMP_SYS(lsetxattr),    SCMP_SYS(fsetxattr),
                           SCMP_SYS(removexattr), SCMP_SYS(lremovexattr), SCMP_SYS(fremovexattr),
                           SCMP_SYS(execve),      SCMP_SYS(execveat)},
                  EACCES);
#endif
    return added;
}

}  // namespace

bool EnterReaderSandbox() {
    // Everything else is allowed; a call of another architecture (i386 through int 0x80) kills
    // the process, libseccomp's default, so that no rule can be passed by.
    const Filter filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
    // no_new_privs, which libseccomp sets, lets an unprivileged process load the filter.
    return filter != nullptr && AddRules(filter.get()) && seccomp_load(filter.get()) == 0;
}

}  // namespace tarvelin::gis_reader

/* Runs one command and appends its wall time (nanoseconds) and peak resident
 * memory (KiB, the largest of the command and the processes it waited for) to
 * a result file:  measure RESULTFILE COMMAND [ARGS...]
 * The command inherits standard input, output and error. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long nowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: measure RESULTFILE COMMAND [ARGS...]\n");
        return 2;
    }
    FILE *result = fopen(argv[1], "a");
    if (!result) {
        perror(argv[1]);
        return 2;
    }
    long long start = nowNs();
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) < 0) {
        perror("wait4");
        return 2;
    }
    long long elapsed = nowNs() - start;
    fprintf(result, "%lld %ld\n", elapsed, usage.ru_maxrss);
    fclose(result);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

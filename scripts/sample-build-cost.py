#!/usr/bin/env python3
"""Estimates the cold (no ccache) CPU time of a configured build tree: runs a random sample of
its compile and link steps without ccache (outputs into a temporary folder), times each
(user+sys) and scales the mean by the number of steps. Links need the tree built.
Usage: sample-build-cost.py <build dir> <compiles> <links> <seed> [targets...]
SAMPLE_JOBS: steps at a time (3). SAMPLE_SUB='a=>b;;c=>d': text replaced in every step, for
paired comparisons (the same seed picks the same steps). SAMPLE_PAIR=<other build dir>
[SAMPLE_PAIR_TARGETS='t1 t2']: compiles only, each sampled source file compiled in both trees one
right after the other, and both trees' estimates with the ratio of the paired means."""
import os, random, re, statistics, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor
build, kc, kl, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
targets = sys.argv[5:] or ['all']
cmds = subprocess.run(['ninja', '-C', build, '-t', 'commands', *targets], check=True,
                      capture_output=True, text=True).stdout.splitlines()
compiles = [c for c in cmds if ' -c ' in c and '/ccache ' in c]
generated = [c for c in compiles if re.search(r' -c \S*/build[^/ ]*/', c)]
compiles = [c for c in compiles if c not in generated]
links = [c for c in cmds if ' -c ' not in c and ('-fuse-ld=lld' in c) and ' -o ' in c]
other = [c for c in cmds if c not in compiles and c not in links]
out = tempfile.mkdtemp(prefix='h12-sample-')
def strip(c, i):
    c = re.sub(r'^/usr/bin/cmake -E env \S+ \S+ /usr/bin/ccache ', '', c)
    c = re.sub(r' -o (\S+)', lambda m: ' -o %s/%d%s' % (out, i, os.path.splitext(m.group(1))[1]), c, count=1)
    c = re.sub(r' -MF \S+', ' -MF %s/%d.d' % (out, i), c)
    for sub in filter(None, os.environ.get('SAMPLE_SUB', '').split(';;')):
        a, b = sub.split('=>')
        c = c.replace(a, b)
    return c
def timed(c, cwd=None):
    r = subprocess.run(['/usr/bin/time', '-f', 'T %U %S %e', 'bash', '-c', c], cwd=cwd or build,
                       capture_output=True, text=True)
    t = [l for l in r.stderr.splitlines() if l.startswith('T ')][-1].split()
    if r.returncode:
        print('FAILED', c[-200:], r.stderr[-300:], file=sys.stderr)
        return None
    return float(t[1]) + float(t[2])
rng = random.Random(seed)
def source(c):
    return re.search(r' -c (\S+)', c).group(1)
pair = os.environ.get('SAMPLE_PAIR')
if pair:
    other = subprocess.run(['ninja', '-C', pair, '-t', 'commands',
                            *(os.environ.get('SAMPLE_PAIR_TARGETS', 'all').split())],
                           check=True, capture_output=True, text=True).stdout.splitlines()
    other = {source(c): c for c in other if ' -c ' in c and '/ccache ' in c}
    shared = [c for c in compiles if source(c) in other]
    picks = rng.sample(shared, min(kc, len(shared)))
    def both(n_c):
        n, c = n_c
        return timed(strip(c, 2 * n)), timed(strip(other[source(c)], 2 * n + 1), pair)
    with ThreadPoolExecutor(int(os.environ.get('SAMPLE_JOBS', '3'))) as ex:
        times = [t for t in ex.map(both, enumerate(picks)) if None not in t]
    a = sum(t[0] for t in times) / len(times)
    b = sum(t[1] for t in times) / len(times)
    print(f'{len(times)} paired compiles: {build} {a:.2f} s CPU each ({len(compiles)} compiles, '
          f'{len(compiles)*a/60:.1f} CPU-min), {pair} {b:.2f} s ({len(other)} compiles, '
          f'{len(other)*b/60:.1f} CPU-min), ratio {b/a:.2f}')
    subprocess.run(['rm', '-rf', out])
    sys.exit(0)
res = {}
for name, pool, k in (('compile', compiles, kc), ('link', links, kl)):
    k = min(k, len(pool))
    picks = rng.sample(range(len(pool)), k)
    with ThreadPoolExecutor(int(os.environ.get('SAMPLE_JOBS', '3'))) as ex:
        times = [t for t in ex.map(timed, [strip(pool[i], n) for n, i in enumerate(picks)]) if t is not None]
    k = len(times)
    mean = sum(times) / max(k, 1)
    se = (statistics.stdev(times) / k ** 0.5) if k > 1 else 0
    res[name] = (len(pool), k, mean, se)
    print(f'{name}: {len(pool)} commands, sample {k}, mean {mean:.2f} s CPU (se {se:.2f}), '
          f'estimate {len(pool)*mean/60:.1f} CPU-min (±{len(pool)*se/60:.1f})', flush=True)
print(f'generated sources (not sampled): {len(generated)}; other commands: {len(other)}')
total = sum(n * m for n, _, m, _ in res.values())
print(f'TOTAL compile+link estimate {total/60:.1f} CPU-min')
subprocess.run(['rm', '-rf', out])

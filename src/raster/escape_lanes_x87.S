# Three orbits of z <- z^2 + c iterated side by side in the x87's eight registers.
#
# One orbit is a chain of dependent multiplies and adds that leaves the unit idle most of
# the time; three independent orbits fill those gaps. Each gets exactly the operations of
# the plain loop in escape_count.cc, each rounded to the 64-bit significand: squares, their
# sum tested against 4, then
#   zr' = (zr*zr - zi*zi) + cr    and    zi' = (zi*zr + zi*zr) + ci.
# A lane stops when its orbit has escaped, when its n has reached its own limit, or when
# its z has come back to the z of its last checkpoint. At its limit it stops before its
# escape test there, with z untouched, and its caller makes that test. At a checkpoint
# (n = checkpoint, before the escape test) z is compared with the z saved at the one
# before, then saved, and the next checkpoint is twice as far; a lane without checkpoints
# has checkpoint = 2^32 - 1. An orbit that has escaped, or reached its limit at end_count
# (inside), is recorded here and its lane given the next orbit of the queue while there is
# one: an orbit's first steps and its end cost a few loads and stores, not a return to C++.
# Otherwise the kernel returns at the first lane that stops, so that its caller can record
# that pixel and give the lane a new one, or test for a stop and let the orbit go on.
#
# korvane_escape_lanes(EscapeLanes* lanes /* rdi */), at the offsets of escape_lanes_offsets.hh:
#   returns 4 * lane + how that lane stopped (0 escaped, 1 at its limit, 2 repeated); on
#   return every lane holds its orbit as far as it got, but an escaped lane's z is not kept.
#
# Register stack while looping, top first: zi2 zr2 zi1 zr1 zi0 zr0, and two temporaries.
# No register is left for 4.0, so the escape test compares s with it in memory and reads
# the status word, C0 set for s < 4 and for an unordered s (a NaN, never escaped, as in the
# plain loop). fadd has no 80-bit memory form, and an 80-bit load takes about four
# cycles: cr comes with one each step, ci too unless it is a double (every row of the
# classic plots), which is added straight from memory, with the same result.
# Each lane's n is in a register, and its next event, the nearer of its limit and its
# checkpoint, and where its c is: a queued orbit's c is read in the queue, not copied.

    .intel_syntax noprefix

#include "raster/escape_lanes_offsets.hh"

    .if ORBIT_SIZE != 80
    .error "an orbit's place in the queue is found as 5 * 16 bytes"
    .endif

    .section .rodata
    .p2align 2
escape_limit:
    .float 4.0
    .p2align 4
no_checkpoint_z:                        # a quiet NaN, equal to nothing
    .quad 0xc000000000000000
    .quad 0x7fff

    .text

# One step of lane k, whose n and next event are in the registers given and whose zr and
# zi are st(zr) and st(zi) between steps; zr7 and zi7 are those slots with one temporary
# on top (the assembler takes no sums in st()). The step is written for one of two loops:
# d, where every lane's ci is a double, added straight from memory, and x for the others,
# where ci comes at 80 bits and a double ci is added out of the loop (a branch taken costs
# about a cycle). The comments show the top, then the slot that changed.
    .macro lane_step k, n, event, c, zr, zr7, zi7, loop
.Lstart\k\()\loop:
    cmp     \n, \event
    jae     .Levent\k                   # a checkpoint or the limit, z kept
.Lbody\k\()\loop:
    fld     st(\zr)                     # zr
    fmul    st(0), st(\zi7)             # p = zr * zi
    fadd    st(0), st(0)                # p + p
    .ifc \loop, d
    fadd    qword ptr [rdi+LANES_CI_DOUBLE+8*\k]  # zi' = (p + p) + ci
    .else
    test    cl, 1 << \k
    jnz     .Lci_double\k
    fld     tbyte ptr [\c+CI_AFTER_CR]
    faddp   st(1), st(0)                # zi' = (p + p) + ci
.Lci_added\k:
    .endif
    fxch    st(\zi7)                    # zi | slot zi: zi'
    fmul    st(0), st(0)                # b = zi^2
    fxch    st(\zr7)                    # zr | slot zr: b
    fmul    st(0), st(0)                # a = zr^2
    fld     st(\zr7)                    # b a
    fadd    st(0), st(1)                # s = b + a, a
    fcomp   dword ptr [rip+escape_limit]  # pops s
    fnstsw  ax                          # C0: s < 4, or unordered
    test    ah, 0x01
    jz      .Lescaped\k                 # s >= 4
    fsubrp  st(\zr7), st(0)             # slot zr: a - b
    fld     tbyte ptr [\c]
    faddp   st(\zr7), st(0)             # slot zr: zr' = (a - b) + cr
    add     \n, 1
    .endm

# The rest of lane k's step, out of the loops: a double ci in loop x, the escape, and the
# lane's events, after which the step goes on in the loop it came from.
    .macro lane_exits k, n, event, c, zr, zi, zr7, zi7
.Lci_double\k:
    fadd    qword ptr [rdi+LANES_CI_DOUBLE+8*\k]  # zi' = (p + p) + ci
    jmp     .Lci_added\k
.Lescaped\k:
    mov     eax, [rdi+LANES_NEXT]
    cmp     eax, [rdi+LANES_QUEUED]
    jae     .Lescaped_back\k
    fstp    st(0)                       # drop a
    mov     eax, \n                     # steps: the count
    jmp     .Lended\k
.Lescaped_back\k:
    mov     eax, 4*\k
    jmp     .Ldrop

.Levent\k:
    cmp     \n, [rdi+LANES_CHECKPOINT+4*\k]
    jb      .Llimit\k                   # short of the checkpoint: the limit
    fld     tbyte ptr [rdi+LANES_CHECKED_ZR+16*\k]
    fucomip st(0), st(\zr7)
    jne     .Lcheck\k
    jp      .Lcheck\k
    fld     tbyte ptr [rdi+LANES_CHECKED_ZI+16*\k]
    fucomip st(0), st(\zi7)
    jne     .Lcheck\k
    jp      .Lcheck\k
    mov     eax, 4*\k+2                 # z has come back: the orbit repeats for ever
    jmp     .Lstore
.Lcheck\k:
    fld     st(\zr)
    fstp    tbyte ptr [rdi+LANES_CHECKED_ZR+16*\k]
    fld     st(\zi)
    fstp    tbyte ptr [rdi+LANES_CHECKED_ZI+16*\k]
    mov     \event, [rdi+LANES_CHECKPOINT+4*\k]
    add     \event, \event              # the next checkpoint, twice as far
    jnc     .Lnext_checkpoint\k
    mov     \event, -1                  # beyond any n: none
.Lnext_checkpoint\k:
    mov     [rdi+LANES_CHECKPOINT+4*\k], \event
    cmp     \event, [rdi+LANES_LIMIT+4*\k]
    cmova   \event, [rdi+LANES_LIMIT+4*\k]
    cmp     \n, \event
    jae     .Llimit\k
    cmp     cl, 7
    je      .Lbody\k\()d
    jmp     .Lbody\k\()x
.Llimit\k:
    cmp     \n, [rdi+LANES_END_COUNT]
    jb      .Llimit_back\k              # short of max_iter + 1: the caller's
    mov     eax, [rdi+LANES_NEXT]
    cmp     eax, [rdi+LANES_QUEUED]
    jae     .Llimit_back\k
    mov     eax, \n
    sub     eax, 1                      # steps: max_iter
    jmp     .Lended\k
.Llimit_back\k:
    mov     eax, 4*\k+1
    jmp     .Lstore

# The lane's orbit has ended with its count in n and its steps in eax, and the queue holds
# another: the escape is recorded and the lane takes the next orbit, at its first step in
# the loop that suits every lane's ci.
.Lended\k:
    mov     rbx, [rdi+LANES_PLACES]
    mov     r12d, [rdi+LANES_HOLDS+4*\k]
    mov     r12d, [rbx+4*r12]
    mov     rbx, [rdi+LANES_RESULTS]
    mov     [rbx+ESCAPE_SIZE*r12+ESCAPE_COUNT], \n
    mov     [rbx+ESCAPE_SIZE*r12+ESCAPE_STEPS], eax
    mov     r12d, [rdi+LANES_NEXT]
    mov     [rdi+LANES_HOLDS+4*\k], r12d
    lea     eax, [r12+1]
    mov     [rdi+LANES_NEXT], eax
    lea     r12, [r12+4*r12]
    shl     r12, 4                      # 80 bytes an orbit
    add     r12, [rdi+LANES_QUEUE]
    fld     tbyte ptr [r12+ORBIT_ZR]
    fstp    st(\zr7)                    # slot zr
    fld     tbyte ptr [r12+ORBIT_ZI]
    fstp    st(\zi7)                    # slot zi
    lea     \c, [r12+ORBIT_CR]          # c read where it is
    mov     [rdi+LANES_C_AT+8*\k], \c
    mov     \n, [r12+ORBIT_N]
    mov     eax, [rdi+LANES_FRESH_LIMIT]
    mov     [rdi+LANES_LIMIT+4*\k], eax
    mov     eax, [rdi+LANES_FRESH_CHECKPOINT]
    mov     [rdi+LANES_CHECKPOINT+4*\k], eax
    movaps  xmm0, [rip+no_checkpoint_z]
    movups  [rdi+LANES_CHECKED_ZR+16*\k], xmm0
    movups  [rdi+LANES_CHECKED_ZI+16*\k], xmm0
    next_event \k, \event
    movzx   eax, byte ptr [rdi+LANES_FRESH_CI_IS_DOUBLE]
    mov     [rdi+LANES_CI_IS_DOUBLE+\k], al
    and     cl, ~(1 << \k)
    test    al, al
    jz      .Lci_set\k
    or      cl, 1 << \k
    fld     tbyte ptr [\c+CI_AFTER_CR]
    fstp    qword ptr [rdi+LANES_CI_DOUBLE+8*\k]
.Lci_set\k:
    cmp     cl, 7
    je      .Lstart\k\()d
    jmp     .Lstart\k\()x
    .endm

# One of the two loops: a step of each lane in turn, until one stops.
    .macro steps loop
    .p2align 4
.Lstep_\loop:
    lane_step 0, r8d, r11d, r13, 5, 6, 5, \loop
    lane_step 1, r9d, esi, r14, 3, 4, 3, \loop
    lane_step 2, r10d, edx, r15, 1, 2, 1, \loop
    jmp     .Lstep_\loop
    .endm

# A lane's next event, the nearer of its limit and its checkpoint.
    .macro next_event k, event
    mov     \event, [rdi+LANES_LIMIT+4*\k]
    cmp     \event, [rdi+LANES_CHECKPOINT+4*\k]
    cmova   \event, [rdi+LANES_CHECKPOINT+4*\k]
    .endm

    .p2align 4
    .globl korvane_escape_lanes
    .type korvane_escape_lanes, @function
korvane_escape_lanes:
    .cfi_startproc                      # so that debuggers and profilers unwind through it
    push    rbx
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbx, 0
    push    r12
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r12, 0
    push    r13
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r13, 0
    push    r14
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r14, 0
    push    r15
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r15, 0
    mov     r13, [rdi+LANES_C_AT]             # each lane's c
    mov     r14, [rdi+LANES_C_AT+8]
    mov     r15, [rdi+LANES_C_AT+16]
    mov     r8d, [rdi+LANES_N]                # n0
    mov     r9d, [rdi+LANES_N+4]              # n1
    mov     r10d, [rdi+LANES_N+8]             # n2
    next_event 0, r11d
    next_event 1, esi
    next_event 2, edx
    movzx   ecx, byte ptr [rdi+LANES_CI_IS_DOUBLE]  # cl: bit k set where lane k's ci is a double
    movzx   eax, byte ptr [rdi+LANES_CI_IS_DOUBLE+1]
    lea     ecx, [rcx+2*rax]
    movzx   eax, byte ptr [rdi+LANES_CI_IS_DOUBLE+2]
    lea     ecx, [rcx+4*rax]
    fld     tbyte ptr [rdi+LANES_ZR]          # zr0
    fld     tbyte ptr [rdi+LANES_ZI]          # zi0
    fld     tbyte ptr [rdi+LANES_ZR+16]       # zr1
    fld     tbyte ptr [rdi+LANES_ZI+16]       # zi1
    fld     tbyte ptr [rdi+LANES_ZR+32]       # zr2
    fld     tbyte ptr [rdi+LANES_ZI+32]       # zi2

    cmp     cl, 7
    je      .Lstep_d
    steps   x
    steps   d

    lane_exits 0, r8d, r11d, r13, 5, 4, 6, 5
    lane_exits 1, r9d, esi, r14, 3, 2, 4, 3
    lane_exits 2, r10d, edx, r15, 1, 0, 2, 1
.Ldrop:
    fstp    st(0)                       # drop a
.Lstore:
    mov     [rdi+LANES_N], r8d
    mov     [rdi+LANES_N+4], r9d
    mov     [rdi+LANES_N+8], r10d
    fstp    tbyte ptr [rdi+LANES_ZI+32]       # zi2
    fstp    tbyte ptr [rdi+LANES_ZR+32]       # zr2
    fstp    tbyte ptr [rdi+LANES_ZI+16]       # zi1
    fstp    tbyte ptr [rdi+LANES_ZR+16]       # zr1
    fstp    tbyte ptr [rdi+LANES_ZI]          # zi0
    fstp    tbyte ptr [rdi+LANES_ZR]          # zr0: the stack is empty again
    pop     r15
    .cfi_adjust_cfa_offset -8
    .cfi_restore r15
    pop     r14
    .cfi_adjust_cfa_offset -8
    .cfi_restore r14
    pop     r13
    .cfi_adjust_cfa_offset -8
    .cfi_restore r13
    pop     r12
    .cfi_adjust_cfa_offset -8
    .cfi_restore r12
    pop     rbx
    .cfi_adjust_cfa_offset -8
    .cfi_restore rbx
    ret
    .cfi_endproc
    .size korvane_escape_lanes, .-korvane_escape_lanes

    .section .note.GNU-stack,"",@progbits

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
# has checkpoint = 2^32 - 1. The kernel returns at the first lane that stops, so that its
# caller can record that pixel and give the lane a new one, or test for a stop and let the
# orbit go on.
#
# korvane_escape_lanes(EscapeLanes* lanes /* rdi */), the offsets below:
#   returns 4 * lane + how that lane stopped (0 escaped, 1 at its limit, 2 repeated); on
#   return every lane holds its orbit as far as it got, but an escaped lane's z is not kept.
#
# Register stack while looping, top first: zi2 zr2 zi1 zr1 zi0 zr0, and two temporaries.
# No register is left for 4.0, so each step loads it from memory into the slot that s and
# a - b have made free. fadd has no 80-bit memory form, and an 80-bit load takes about four
# cycles: cr comes with one each step, ci too unless it is a double (every row of the
# classic plots), which is added straight from memory, with the same result.
# Each lane's n is in a register, and its next event, the nearer of its limit and its
# checkpoint.

    .intel_syntax noprefix

    .set ZR, 0                          # long double zr[3]
    .set ZI, 48                         # long double zi[3]
    .set CR, 96                         # long double cr[3]
    .set CI, 144                        # long double ci[3]
    .set CHECKED_ZR, 192                # long double checked_zr[3]: z at the last checkpoint
    .set CHECKED_ZI, 240                # long double checked_zi[3]
    .set N, 288                         # uint32_t n[3]: steps taken so far
    .set LIMIT, 300                     # uint32_t limit[3]
    .set CHECKPOINT, 312                # uint32_t checkpoint[3]
    .set CI_DOUBLE, 328                 # double ci_double[3]
    .set CI_IS_DOUBLE, 352              # uint8_t ci_is_double[3]: 1 where ci_double is ci

    .section .rodata
    .p2align 2
escape_limit:
    .float 4.0

    .text

# One step of lane k, whose n and next event are in the registers given and whose zr and
# zi are st(zr) and st(zi) between steps; zr7, zi7 and zr8 are those slots with one and two
# temporaries on top (the assembler takes no sums in st()). The comments show the top,
# then the slot that changed.
    .macro lane_step k, n, event, zr, zr7, zi7, zr8
    cmp     \n, \event
    jae     .Levent\k                   # a checkpoint or the limit, z kept
.Lbody\k:
    fld     st(\zr)                     # zr
    fmul    st(0), st(\zi7)             # p = zr * zi
    fadd    st(0), st(0)                # p + p
    test    cl, 1 << \k
    jz      .Lci80_\k
    fadd    qword ptr [rdi+CI_DOUBLE+8*\k]  # zi' = (p + p) + ci
.Lci_added\k:
    fxch    st(\zi7)                    # zi | slot zi: zi'
    fmul    st(0), st(0)                # b = zi^2
    fxch    st(\zr7)                    # zr | slot zr: b
    fmul    st(0), st(0)                # a = zr^2
    fld     st(0)                       # a a
    fsub    st(0), st(\zr8)             # a - b, a
    fxch    st(\zr8)                    # b a | slot zr: a - b
    faddp   st(1), st(0)                # s = a + b
    fld     dword ptr [rip+escape_limit]
    fcomip  st(0), st(1)                # 4 against s; pops 4
    jbe     .Lescaped_or_nan\k          # 4 <= s, or unordered
.Lgo_on\k:
    fstp    st(0)                       # drop s
    fld     tbyte ptr [rdi+CR+16*\k]
    faddp   st(\zr7), st(0)             # slot zr: zr' = (a - b) + cr
    add     \n, 1
    .endm

# The rest of lane k's step, out of the loop: ci at 80 bits, the end of the escape test,
# and the lane's events.
    .macro lane_exits k, n, event, zr, zi, zr7, zi7
.Lci80_\k:
    fld     tbyte ptr [rdi+CI+16*\k]
    faddp   st(1), st(0)                # zi' = (p + p) + ci
    jmp     .Lci_added\k
.Lescaped_or_nan\k:
    jp      .Lgo_on\k                   # unordered: not escaped, as in the plain loop
    mov     eax, 4*\k
    jmp     .Ldrop

.Levent\k:
    cmp     \n, [rdi+CHECKPOINT+4*\k]
    jb      .Llimit\k                   # short of the checkpoint: the limit
    fld     tbyte ptr [rdi+CHECKED_ZR+16*\k]
    fucomip st(0), st(\zr7)
    jne     .Lcheck\k
    jp      .Lcheck\k
    fld     tbyte ptr [rdi+CHECKED_ZI+16*\k]
    fucomip st(0), st(\zi7)
    jne     .Lcheck\k
    jp      .Lcheck\k
    mov     eax, 4*\k+2                 # z has come back: the orbit repeats for ever
    jmp     .Lstore
.Lcheck\k:
    fld     st(\zr)
    fstp    tbyte ptr [rdi+CHECKED_ZR+16*\k]
    fld     st(\zi)
    fstp    tbyte ptr [rdi+CHECKED_ZI+16*\k]
    mov     \event, [rdi+CHECKPOINT+4*\k]
    add     \event, \event              # the next checkpoint, twice as far
    jnc     .Lnext_checkpoint\k
    mov     \event, -1                  # beyond any n: none
.Lnext_checkpoint\k:
    mov     [rdi+CHECKPOINT+4*\k], \event
    cmp     \event, [rdi+LIMIT+4*\k]
    cmova   \event, [rdi+LIMIT+4*\k]
    cmp     \n, \event
    jb      .Lbody\k
.Llimit\k:
    mov     eax, 4*\k+1
    jmp     .Lstore
    .endm

# A lane's next event, the nearer of its limit and its checkpoint.
    .macro next_event k, event
    mov     \event, [rdi+LIMIT+4*\k]
    cmp     \event, [rdi+CHECKPOINT+4*\k]
    cmova   \event, [rdi+CHECKPOINT+4*\k]
    .endm

    .p2align 4
    .globl korvane_escape_lanes
    .type korvane_escape_lanes, @function
korvane_escape_lanes:
    mov     r8d, [rdi+N]                # n0
    mov     r9d, [rdi+N+4]              # n1
    mov     r10d, [rdi+N+8]             # n2
    next_event 0, r11d
    next_event 1, esi
    next_event 2, edx
    movzx   ecx, byte ptr [rdi+CI_IS_DOUBLE]  # cl: bit k set where lane k's ci is a double
    movzx   eax, byte ptr [rdi+CI_IS_DOUBLE+1]
    lea     ecx, [rcx+2*rax]
    movzx   eax, byte ptr [rdi+CI_IS_DOUBLE+2]
    lea     ecx, [rcx+4*rax]
    fld     tbyte ptr [rdi+ZR]          # zr0
    fld     tbyte ptr [rdi+ZI]          # zi0
    fld     tbyte ptr [rdi+ZR+16]       # zr1
    fld     tbyte ptr [rdi+ZI+16]       # zi1
    fld     tbyte ptr [rdi+ZR+32]       # zr2
    fld     tbyte ptr [rdi+ZI+32]       # zi2

    .p2align 4
.Lstep:
    lane_step 0, r8d, r11d, 5, 6, 5, 7
    lane_step 1, r9d, esi, 3, 4, 3, 5
    lane_step 2, r10d, edx, 1, 2, 1, 3
    jmp     .Lstep

    lane_exits 0, r8d, r11d, 5, 4, 6, 5
    lane_exits 1, r9d, esi, 3, 2, 4, 3
    lane_exits 2, r10d, edx, 1, 0, 2, 1
.Ldrop:
    fstp    st(0)                       # drop s
.Lstore:
    mov     [rdi+N], r8d
    mov     [rdi+N+4], r9d
    mov     [rdi+N+8], r10d
    fstp    tbyte ptr [rdi+ZI+32]       # zi2
    fstp    tbyte ptr [rdi+ZR+32]       # zr2
    fstp    tbyte ptr [rdi+ZI+16]       # zi1
    fstp    tbyte ptr [rdi+ZR+16]       # zr1
    fstp    tbyte ptr [rdi+ZI]          # zi0
    fstp    tbyte ptr [rdi+ZR]          # zr0: the stack is empty again
    ret
    .size korvane_escape_lanes, .-korvane_escape_lanes

    .section .note.GNU-stack,"",@progbits

# Two orbits of z <- z^2 + c iterated side by side in the x87's eight registers.
#
# One orbit is a chain of dependent multiplies and adds that leaves the unit idle most of
# the time; a second, independent orbit fills those gaps. Both get exactly the operations
# of the plain loop in point_evaluator.cc, in the same order, each rounded to the 64-bit
# significand: squares, their sum tested against 4, the limit test, then
#   zr' = (zr*zr - zi*zi) + cr    and    zi' = (zi*zr + zi*zr) + ci.
# The kernel returns as soon as either orbit has escaped or reached the limit, so that its
# caller can record that pixel and give the lane a new one.
#
# korvane_escape_pair(EscapeLanes* lanes /* rdi */, uint32_t max_iter /* esi */)
#   lanes: zr[2] at 0 and 16, zi[2] at 32 and 48, cr[2] at 64 and 80 (long doubles),
#          ci[2] at 96 and 104 (doubles), n[2] at 112 and 116 (steps taken so far).
#   returns 2 * lane + (1 if that lane reached the limit, 0 if it escaped); the lanes hold
#   both orbits' state on return.
#
# Register stack while looping: st0 zi1, st1 zr1, st2 zi0, st3 zr0, st4 4.0; at most
# three temporaries on top. cr is read from memory each step (fadd has no 80-bit memory
# form) and ci is added straight from its double.

    .intel_syntax noprefix
    .section .rodata
    .p2align 2
escape_limit:
    .float 4.0

    .text
    .p2align 4
    .globl korvane_escape_pair
    .type korvane_escape_pair, @function
korvane_escape_pair:
    mov     eax, [rdi+112]              # n0
    mov     edx, [rdi+116]              # n1
    fld     dword ptr [rip+escape_limit]
    fld     tbyte ptr [rdi+0]           # zr0
    fld     tbyte ptr [rdi+32]          # zi0
    fld     tbyte ptr [rdi+16]          # zr1
    fld     tbyte ptr [rdi+48]          # zi1

    .p2align 4
.Lstep:
    # lane 0                             stack after the instruction
    fld     st(3)                       # zr0 | zi1 zr1 zi0 zr0 4
    fmul    st(0), st(0)                # a = zr0^2
    fld     st(3)                       # zi0 | a ...
    fmul    st(0), st(0)                # b = zi0^2 | a zi1 zr1 zi0 zr0 4
    fld     st(1)
    fadd    st(0), st(1)                # s = a + b | b a zi1 zr1 zi0 zr0 4
    fcomip  st(0), st(7)                # s >= 4: escaped; pops s
    jae     .Lescaped0
    cmp     eax, esi
    jae     .Linside0
    fsubp   st(1), st(0)                # a - b | zi1 zr1 zi0 zr0 4
    fld     tbyte ptr [rdi+64]
    faddp   st(1), st(0)                # zr0' = (a - b) + cr0
    fld     st(3)                       # zi0 | zr0' zi1 zr1 zi0 zr0 4
    fmul    st(0), st(5)                # p = zi0 * zr0
    fadd    st(0), st(0)                # p + p
    fadd    qword ptr [rdi+96]          # zi0' = (p + p) + ci0 | zr0' zi1 zr1 zi0 zr0 4
    fstp    st(4)                       # zi0 := zi0' | zi1 zr1 zi0' zr0 4
    fstp    st(4)                       # zr0 := zr0' | zi1 zr1 zi0' zr0' 4
    add     eax, 1

    # lane 1
    fld     st(1)                       # zr1 | zi1 zr1 zi0 zr0 4
    fmul    st(0), st(0)                # a = zr1^2
    fld     st(1)                       # zi1 | a ...
    fmul    st(0), st(0)                # b = zi1^2
    fld     st(1)
    fadd    st(0), st(1)                # s = a + b | b a zi1 zr1 zi0 zr0 4
    fcomip  st(0), st(7)
    jae     .Lescaped1
    cmp     edx, esi
    jae     .Linside1
    fsubp   st(1), st(0)                # a - b | zi1 zr1 zi0 zr0 4
    fld     tbyte ptr [rdi+80]
    faddp   st(1), st(0)                # zr1' = (a - b) + cr1
    fld     st(1)                       # zi1 | zr1' zi1 zr1 zi0 zr0 4
    fmul    st(0), st(3)                # p = zi1 * zr1
    fadd    st(0), st(0)
    fadd    qword ptr [rdi+104]         # zi1' | zr1' zi1 zr1 zi0 zr0 4
    fstp    st(2)                       # zr1' zi1' zr1 ...
    fstp    st(2)                       # zi1' zr1' zi0 zr0 4
    add     edx, 1
    jmp     .Lstep

.Lescaped0:
    mov     ecx, 0
    jmp     .Lstore
.Linside0:
    mov     ecx, 1
    jmp     .Lstore
.Lescaped1:
    mov     ecx, 2
    jmp     .Lstore
.Linside1:
    mov     ecx, 3
.Lstore:
    fstp    st(0)                       # drop b
    fstp    st(0)                       # drop a
    mov     [rdi+112], eax
    mov     [rdi+116], edx
    fstp    tbyte ptr [rdi+48]          # zi1
    fstp    tbyte ptr [rdi+16]          # zr1
    fstp    tbyte ptr [rdi+32]          # zi0
    fstp    tbyte ptr [rdi+0]           # zr0
    fstp    st(0)                       # drop 4.0: the stack is empty again
    mov     eax, ecx
    ret
    .size korvane_escape_pair, .-korvane_escape_pair

    .section .note.GNU-stack,"",@progbits

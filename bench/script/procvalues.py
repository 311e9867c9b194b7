class Counter:
    __slots__ = ('step',)
    def __init__(self):
        self.step = 0
    def advance(self, x):
        return x + self.step
    @classmethod
    def twice(cls, x):
        return x * 2

def half(x):
    return x // 2

counter = Counter()
counter.step = 3
f = half
m = counter.advance
total = 0
for i in range(1000000):
    total = total + f(i) + m(i % 7) + Counter.twice(i % 5)
    total = total % 1000000007
print(total)

class Item:
    __slots__ = ('value', 'weight')
    def __init__(self):
        self.value = 0
        self.weight = 0
    def score(self):
        return self.value * 2 + self.weight

items = [0] * 1000000
for i in range(1000000):
    item = Item()
    item.value = i % 100
    item.weight = 3
    items[i] = item.score()
total = 0
for i in range(1000000):
    total = total + items[i]
print(total)

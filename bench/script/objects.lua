local Item = {}
Item.__index = Item
function Item.new() return setmetatable({value = 0, weight = 0}, Item) end
function Item:score() return self.value * 2 + self.weight end

local items = {}
for i = 0, 999999 do
  local item = Item.new()
  item.value = i % 100
  item.weight = 3
  items[i + 1] = item:score()
end
local total = 0
for i = 1, 1000000 do
  total = total + items[i]
end
print(total)

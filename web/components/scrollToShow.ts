// The least scroll that shows an item inside a scrolling list, from their boxes on screen.

interface VerticalBox {
  top: number;
  bottom: number;
}

/** How far to scroll the list down (positive) or up (negative) so the item shows; 0 when it
 *  already shows whole. An item taller than the list shows from its top. */
export function scrollToShow(list: VerticalBox, item: VerticalBox): number {
  if (item.top < list.top) return item.top - list.top;
  if (item.bottom > list.bottom) return Math.min(item.bottom - list.bottom, item.top - list.top);
  return 0;
}
